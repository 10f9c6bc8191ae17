# A new learner's first session on the real binary under Xvfb, every step checked on screen (and
# by ear where it speaks); the screenshots of the steps stay in e2e-artefacts/tour of the build
# tree. Skipped (77) without the pack or the display tools.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME e2e_tour COMMAND ${Python3_EXECUTABLE} ${E2E_DIR}/tour.py $<TARGET_FILE:dravilo> ${E2E_PACK}
                                 ${CMAKE_BINARY_DIR}/e2e-artefacts/tour)
  set_tests_properties(e2e_tour PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 240)
endif()
