# Record and compare on the real binary: the microphone fed by --capture-file, the model and the
# recording heard on SDL's disk audio driver. Skipped (77) without the pack or the display tools.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME e2e_record COMMAND ${Python3_EXECUTABLE} ${E2E_DIR}/record_e2e.py $<TARGET_FILE:dravilo> ${E2E_PACK}
                                   ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/voice.wav)
  set_tests_properties(e2e_record PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
endif()
