# Lessons and practice on the real binary: a tapped segment heard and repeated, level one of
# the game played to its win panel. Skipped (77) without the pack or the display tools.
foreach(case lessons_tap_repeat lessons_tap_slowed lessons_repeat_gap practice_game_level_one)
  add_test(NAME e2e_${case} COMMAND ${E2E_DIR}/${case}.sh $<TARGET_FILE:dravilo> ${E2E_PACK})
  set_tests_properties(e2e_${case} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 180)
endforeach()
