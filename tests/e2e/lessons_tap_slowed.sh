#!/bin/sh
# At the learner's 0.75x a tapped segment reaches the device 4/3 as long as at 1x.
#   lessons_tap_slowed.sh DRAVILO PACK      (exit 77: skipped)
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 missing"; exit 77; }
exec python3 "$(dirname "$0")/lessons_e2e.py" tap_slowed "$1" "$2"
