# The shell and the book on the real binary under Xvfb (skip with 77 without the binary, the
# pack or the display tools).
foreach(case shell_escape book_bookmark_restart)
  add_test(NAME e2e_${case} COMMAND ${E2E_DIR}/${case}.sh $<TARGET_FILE:dravilo> ${E2E_PACK})
  set_tests_properties(e2e_${case} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 180)
endforeach()
