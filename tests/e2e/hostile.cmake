# The real binary on a hostile machine: broken stores, lists and fonts, a hostile pack, no
# display, files that never end or never come, two copies on one data folder, and the exit
# confirmation against signals (skipped, 77, without the display tools).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_Interpreter_FOUND)
  return()
endif()
foreach(case store_nested store_fifo store_dev_zero store_folder no_display page_out_of_range truncated_font
             pack_huge_logo pack_huge_picture pack_long_list list_folder list_fifo pack_self_placing dialog_ends_with_the_app
             tmp_fifo_store tmp_fifo_notifications tmp_fifo_rate_prompt store_leftover_tmp store_unreadable
             notifications_wrong_types font_fifo sound_fifo sound_devzero capture_file_dev_zero
             capture_file_dev_urandom capture_file_fifo capture_file_huge capture_device_hangs list_malformed
             two_copies two_windows)
  add_test(NAME e2e_hostile_${case}
           COMMAND ${Python3_EXECUTABLE} ${E2E_DIR}/hostile.py ${case} $<TARGET_FILE:dravilo> ${E2E_PACK})
  set_tests_properties(e2e_hostile_${case} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
endforeach()
# Two copies of the app through a few hundred random interleaved changes (bench/two_copies.py),
# turn about and side by side: nothing lost.
add_test(NAME e2e_hostile_two_copies_random
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/two_copies.py --dravilo $<TARGET_FILE:dravilo>
                 --pack ${E2E_PACK} --changes 200 --seed 29)
add_test(NAME e2e_hostile_two_copies_at_once
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/two_copies.py --dravilo $<TARGET_FILE:dravilo>
                 --pack ${E2E_PACK} --changes 200 --seed 29 --at-once)
set_tests_properties(e2e_hostile_two_copies_random e2e_hostile_two_copies_at_once
                     PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 300)
# The storm of random input against the window (bench/soak_window.py), briefly: 20 s.
add_test(NAME e2e_hostile_input_storm
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/soak_window.py --dravilo $<TARGET_FILE:dravilo>
                 --pack ${E2E_PACK} --seconds 20 --yes-every 8)
set_tests_properties(e2e_hostile_input_storm PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
