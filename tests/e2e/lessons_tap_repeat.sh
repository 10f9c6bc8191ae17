#!/bin/sh
# A tapped syllable's segment is heard on the real binary and repeats while looping is on.
#   lessons_tap_repeat.sh DRAVILO PACK      (exit 77: skipped)
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 missing"; exit 77; }
exec python3 "$(dirname "$0")/lessons_e2e.py" tap_repeat "$1" "$2"
