#!/bin/sh
# What `make run` does once the app and the pack are built: opens the app in a window, or,
# with no display to open one on, renders a tour of the book (every page and a contact sheet).
#
#     run_app.sh DRAVILO PACK TOUR_DIR [ARGS...]
set -eu
dravilo=$1 pack=$2 tour=$3
shift 3
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$dravilo" --pack "$pack" "$@"
fi
echo "No display: rendering a tour of the book instead."
exec "$dravilo" --pack "$pack" --tour "$tour" "$@"
