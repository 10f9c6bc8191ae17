# The outreach screens on the real binary under Xvfb (skipped, 77, without the binary, the pack
# or the display tools).
add_test(NAME e2e_ui_credits COMMAND sh ${E2E_DIR}/ui_credits.sh $<TARGET_FILE:dravilo> ${E2E_PACK})
set_tests_properties(e2e_ui_credits PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)
