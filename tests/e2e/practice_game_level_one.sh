#!/bin/sh
# Level one of the matching game played to the win panel by clicking, on the real binary.
#   practice_game_level_one.sh DRAVILO PACK      (exit 77: skipped)
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 missing"; exit 77; }
exec python3 "$(dirname "$0")/lessons_e2e.py" game_level_one "$1" "$2"
