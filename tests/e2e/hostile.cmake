# The real binary on a hostile machine: broken stores, lists and fonts, a hostile pack, no
# display, and the exit confirmation against signals (skipped, 77, without the display tools).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_Interpreter_FOUND)
  return()
endif()
foreach(case store_nested store_fifo store_dev_zero store_folder no_display page_out_of_range truncated_font
             pack_huge_logo pack_huge_picture pack_long_list list_folder list_fifo pack_self_placing dialog_ends_with_the_app)
  add_test(NAME e2e_hostile_${case}
           COMMAND ${Python3_EXECUTABLE} ${E2E_DIR}/hostile.py ${case} $<TARGET_FILE:dravilo> ${E2E_PACK})
  set_tests_properties(e2e_hostile_${case} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
endforeach()
# The storm of random input against the window (bench/soak_window.py), briefly: 20 s.
add_test(NAME e2e_hostile_input_storm
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/soak_window.py --dravilo $<TARGET_FILE:dravilo>
                 --pack ${E2E_PACK} --seconds 20 --yes-every 8)
set_tests_properties(e2e_hostile_input_storm PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
