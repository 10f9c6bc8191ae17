#!/bin/sh
# The real binary under Xvfb: the help button opens the credits overlay and Escape (the Back
# key) closes it again, leaving the page as it was.
#
#   ui_credits.sh DRAVILO PACK
#
# Exit 0: pass, 1: fail, 77: skipped (no binary, pack or display tools).
set -u
BIN=${1:-}
PACK=${2:-}
skip() { echo "skip: $*"; exit 77; }
[ -n "$BIN" ] && [ -x "$BIN" ] || skip "no dravilo binary at '$BIN'"
[ -n "$PACK" ] && [ -f "$PACK/scene.json" ] || skip "no content pack at '$PACK'"
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool missing"
done

TMP=$(mktemp -d "${TMPDIR:-/tmp}/dravilo-ui-e2e.XXXXXX")
XPID=
APID=
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null && wait "$APID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$TMP/app.log" ] && sed 's/^/  app: /' "$TMP/app.log" | tail -20
  exit 1
}
ok() { echo "ok: $*"; }

# Where the help button stands on the index page, in stage units, from the driver.
printf 'tap mcPlay\nwait 1200\nget **/mcHelp/btnHelp\n' |
  env -u DISPLAY "$BIN" --headless --script - --pack "$PACK" --data-dir "$TMP/driver" >"$TMP/get.json" 2>&1
field() { tail -n 1 "$TMP/get.json" | grep -o "\"$1\":-\{0,1\}[0-9.]*" | head -n 1 | cut -d: -f2; }
BX=$(field x) BY=$(field y) BW=$(field width) BH=$(field height)
[ -n "$BX" ] && [ -n "$BY" ] && [ -n "$BW" ] && [ -n "$BH" ] || fail "the driver found no help button: $(tail -n 1 "$TMP/get.json")"

# An X server on a free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$TMP/display" 2>/dev/null &
XPID=$!
i=0
while [ ! -s "$TMP/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$TMP/display" ] || skip "Xvfb did not start"
DISPLAY=:$(head -n 1 "$TMP/display")
export DISPLAY

SDL_AUDIODRIVER=dummy DRAVILO_TRACE_INPUT=1 \
  "$BIN" --pack "$PACK" --data-dir "$TMP/app" --page 1 --mute >"$TMP/app.log" 2>&1 &
APID=$!
WID=
i=0
while [ -z "$WID" ] && [ $i -lt 150 ]; do
  kill -0 "$APID" 2>/dev/null || fail "the app ended at once"
  WID=$(xdotool search --name '^Dravilo$' 2>/dev/null | head -n 1)
  [ -n "$WID" ] || sleep 0.1
  i=$((i + 1))
done
[ -n "$WID" ] || fail "no window appeared"
xdotool windowmove "$WID" 0 0
sleep 2  # the book fades in over a second

eval "$(xdotool getwindowgeometry --shell "$WID")"
# Show-all: one scale, bands on the longer side.
CLICK=$(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$BX" -v y="$BY" -v bw="$BW" -v bh="$BH" 'BEGIN {
  s = w / 750 < h / 1334 ? w / 750 : h / 1334
  ox = (w - 750 * s) / 2; oy = (h - 1334 * s) / 2
  printf "%d %d", ox + (x + bw / 2) * s, oy + (y + bh / 2) * s }')

shot() { import -window "$WID" -depth 8 "$TMP/$1.png" || fail "cannot take a screenshot"; }
# Pixels that differ between two screenshots, in per cent of the window.
differs() {
  n=$(compare -metric AE -fuzz 6% "$TMP/$1.png" "$TMP/$2.png" null: 2>&1 | cut -d' ' -f1)
  awk -v n="$n" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { printf "%.1f", 100 * n / (w * h) }'
}
over() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

shot before
# shellcheck disable=SC2086 # two numbers
xdotool mousemove --window "$WID" $CLICK click 1
sleep 1.2
shot open
D=$(differs before open)
over "$D" 30 || fail "the help button did not open the overlay ($D% of the window changed)"
ok "the help button opens the credits overlay ($D% of the window changed)"

xdotool key --window "$WID" Escape
sleep 1.2
kill -0 "$APID" 2>/dev/null || fail "Escape closed the app instead of the overlay"
grep -q '^input: key back' "$TMP/app.log" || fail "Escape did not arrive as the Back key"
shot closed
D=$(differs before closed)
over "$D" 2 && fail "after Escape the page is not as it was ($D% differs)"
ok "Escape closes the overlay and leaves the page as it was ($D% differs)"
exit 0
