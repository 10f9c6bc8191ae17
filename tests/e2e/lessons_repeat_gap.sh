#!/bin/sh
# With the learner's pause of 2 s, a looping segment falls silent for 2 s before it repeats.
#   lessons_repeat_gap.sh DRAVILO PACK      (exit 77: skipped)
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 missing"; exit 77; }
exec python3 "$(dirname "$0")/lessons_e2e.py" repeat_gap "$1" "$2"
