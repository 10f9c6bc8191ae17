#!/usr/bin/env bash
# Every performance figure of Dravilo from one run, on a Release build, under Xvfb with SDL's
# disk (or dummy) audio driver: the raw output of each benchmark, then a summary table in
# Markdown with each figure's goal, ready to paste into docs/PERFORMANCE.md.
#
#   bench/report.sh                 build (build-release, pack in build/pack) and run everything
#   BUILD=dir bench/report.sh       another Release tree
#   KEEP_DISPLAY=1 bench/report.sh  use $DISPLAY instead of a private Xvfb
#
# Raw outputs are kept in $BUILD/report/. The script goes on when one benchmark fails and marks
# its figures "failed".
set -u
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD:-build-release}
PACK=$ROOT/build/pack
OUT=$BUILD/report
JOBS=$(nproc 2>/dev/null || echo 2)

if [ -z "${KEEP_DISPLAY:-}" ]; then
  # Each benchmark starts its own Xvfb when there is no display.
  unset DISPLAY WAYLAND_DISPLAY
fi

step() { printf '\n=== %s\n' "$*" >&2; }

step "content pack (make pack)"
make -s pack >&2 || { echo "report: make pack failed" >&2; exit 1; }

step "Release build in $BUILD"
mkdir -p "$BUILD"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DDRAVILO_BENCH=ON -DDRAVILO_TESTS=OFF >"$BUILD/cmake.log" 2>&1 ||
  { cat "$BUILD/cmake.log" >&2; exit 1; }
cmake --build "$BUILD" -j"$JOBS" >"$BUILD/build.log" 2>&1 || { tail -40 "$BUILD/build.log" >&2; exit 1; }
# The benchmarks look for the pack beside the build.
ln -sfn "$PACK" "$BUILD/pack"
mkdir -p "$OUT"

B=$BUILD/bench
declare -A RC
# run NAME COMMAND...: the output to $OUT/NAME.txt and to the terminal (without SDL's disk-driver
# chatter), the exit code kept.
run() {
  local name=$1
  shift
  step "$name: $*"
  local t0=$SECONDS
  "$@" >"$OUT/$name.txt" 2>"$OUT/$name.err"
  RC[$name]=$?
  # Google Benchmark's JSON goes to the file only; its figures are in the summary.
  head -c1 "$OUT/$name.txt" | grep -q '{' || grep -v '^CRITICAL' "$OUT/$name.txt" >&2
  grep -v -e '^CRITICAL' -e 'disk i/o audio' "$OUT/$name.err" | head -5 >&2
  echo "($name: exit ${RC[$name]}, $((SECONDS - t0)) s)" >&2
}

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
run startup "$B/sdl/sdl_startup" --pack "$PACK"
run tap "$B/sdl/sdl_tap_latency"
run page_turn "$B/bench_page_turn" --benchmark_format=json
run pack_load "$B/bench_pack_load" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=json
run frames "$B/sdl/sdl_frame_time" --pack "$PACK"
run memory "$B/sdl/sdl_memory" --pack "$PACK" --visits 3
run memory_mute "$B/sdl/sdl_memory" --pack "$PACK" --visits 3 --mute
run idle "$B/sdl/sdl_idle" --pack "$PACK"
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# --- figures -------------------------------------------------------------------------------
# result KEY FILE: a "result KEY VALUE" line of our own benchmarks.
result() { awk -v k="$1" '$1 == "result" && $2 == k { printf "%.1f\n", $3 }' "$OUT/$2.txt" 2>/dev/null; }
# counter FILE EXPR: a field of Google Benchmark's JSON output.
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); v=$2; print(v if isinstance(v, int) else '%.3f' % v)" "$OUT/$1.txt" 2>/dev/null; }
# verdict VALUE OP LIMIT: "met" or "**missed**".
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
  if (v == "") { print "failed"; exit }
  m = (op == "<" ? v + 0 < l + 0 : op == "<=" ? v + 0 <= l + 0 : v + 0 == l + 0)
  print m ? "met" : "**missed**" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print ""; else printf "%.2f", a / b }'; }
f() { [ -n "$1" ] && printf "%s" "$1" || printf "failed"; }

s_bare=$(awk '$1 == "bare" && $2 == "SDL2" { print $3 }' "$OUT/startup.txt")
s_ours=$(awk '$1 == "dravilo" { print $2 }' "$OUT/startup.txt")
s_ratio=$(ratio "$s_ours" "$s_bare")

t_bare=$(awk '$1 == "bare" && $2 == "mixer" { print $7 }' "$OUT/tap.txt")
t_ours=$(awk '$1 == "dravilo" { print $6 }' "$OUT/tap.txt")
t_first=$(awk '$1 == "dravilo" { print $2 }' "$OUT/tap.txt")
t_ratio=$(ratio "$t_ours" "$t_bare")
t_verdict=$(verdict "$t_ratio" "<=" 1.5)
[ "$t_verdict" = met ] && t_verdict=$(verdict "$t_ours" "<" 20)

pt=$(json page_turn "d['benchmarks'][0]['median_ms']")
pt_worst=$(json page_turn "d['benchmarks'][0]['worst_ms']")
pt_page=$(json page_turn "int(d['benchmarks'][0]['worst_page'])")
pt_slowest=$(json page_turn "d['benchmarks'][0]['slowest_turn_ms']")
pl=$(json pack_load "[b['real_time'] for b in d['benchmarks'] if b.get('aggregate_name') == 'median'][0]")
pl=$(awk -v v="$pl" 'BEGIN { if (v != "") printf "%.1f", v }')

fh_page=$(result heaviest_page frames | cut -d. -f1)
fh_med=$(result heaviest_median_ms frames)
fh_p99=$(result heaviest_p99_ms frames)
fh_n=$(result heaviest_frames frames | cut -d. -f1)
ft_page=$(result most_text_page frames | cut -d. -f1)
ft_p99=$(result most_text_p99_ms frames)
fd_med=$(result deal_median_ms frames)
fd_p99=$(result deal_p99_ms frames)
fd_n=$(result deal_frames frames | cut -d. -f1)
ff_p99=$(result floor_p99_ms frames)
renderer=$(sed -n 's/.*renderer \([^,]*\),.*/\1/p' "$OUT/frames.txt" | head -1)
window=$(sed -n 's/.*window \([0-9x]*\),.*/\1/p' "$OUT/frames.txt" | head -1)

m_start=$(result start_mb memory)
m_v1=$(result visit1_mb memory)
m_v2=$(result visit2_mb memory)
m_v3=$(result visit3_mb memory)
m_growth=$(result growth_mb memory)
m_growth3=$(awk -v a="$m_v2" -v b="$m_v3" 'BEGIN { if (a != "" && b != "") printf "%+.1f", b - a }')
m_anon=$(result visit1_anon_mb memory)
m_file=$(result visit1_file_mb memory)
mm_v1=$(result visit1_mb memory_mute)
mm_v2=$(result visit2_mb memory_mute)
mm_v3=$(result visit3_mb memory_mute)
mm_growth=$(result growth_mb memory_mute)
m_verdict=$(verdict "$m_v2" "<" 120)
[ "$m_verdict" = met ] && m_verdict=$(verdict "$m_growth" "<" 0.5)

idle=$(grep -o '[0-9.]*% of one CPU' "$OUT/idle.txt" | cut -d% -f1)

pack_mb=$(du -sm "$PACK" | cut -f1)
audio_mb=$(du -sm "$PACK/audio" | cut -f1)
counts=$(python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(len(d['sounds']), len(d['symbols']), round(sum(s.get('ms',0) for s in d['sounds'].values())/60000,1))" "$PACK/scene.json")
read -r n_sounds n_symbols sound_min <<<"$counts"

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
commit=$(git rev-parse --short HEAD 2>/dev/null)
dirty=$(git status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo ", uncommitted changes")

cat <<EOF

## Summary

- Date: $(date -u '+%Y-%m-%d %H:%M UTC'); commit $commit$dirty; Release build
- Machine: $(nproc) CPUs, $cpu; load average before/after the run: $LOAD_BEFORE / $LOAD_AFTER
- Display: Xvfb (no GPU; SDL renderer "$(f "$renderer")", window $(f "$window")); audio: SDL's disk driver writing to /dev/null (start-up and idle: the dummy driver)

| Figure | Measured | Floor / reference | Goal | Verdict | Command |
|---|---|---|---|---|---|
| Start-up, exec to first presented frame (median of 9) | $(f "$s_ours") ms | bare SDL2 program $(f "$s_bare") ms; ratio $(f "$s_ratio") | ≤ 1.5 × bare | $(verdict "$s_ratio" "<=" 1.5) | \`$B/sdl/sdl_startup\` |
| Tap to first non-silent sample (median of 41) | $(f "$t_ours") ms (first tap $(f "$t_first") ms) | bare Mix_PlayChannel $(f "$t_bare") ms; ratio $(f "$t_ratio") | ≤ 1.5 × bare and < 20 ms | $t_verdict | \`$B/sdl/sdl_tap_latency\` |
| Page turn, median page | $(f "$pt") ms | | | | \`$B/bench_page_turn\` |
| Page turn, worst page (its median) | $(f "$pt_worst") ms (page $(f "$pt_page"); slowest single turn $(f "$pt_slowest") ms) | | < 2 ms | $(verdict "$pt_worst" "<" 2) | \`$B/bench_page_turn\` |
| Frame, heaviest page $(f "$fh_page"), segments playing ($(f "$fh_n") frames) | median $(f "$fh_med") ms, p99 $(f "$fh_p99") ms | empty stage p99 $(f "$ff_p99") ms | p99 < 16.7 ms | $(verdict "$fh_p99" "<" 16.7) | \`$B/sdl/sdl_frame_time\` |
| Frame, page with most text items ($(f "$ft_page")) | p99 $(f "$ft_p99") ms | | p99 < 16.7 ms | $(verdict "$ft_p99" "<" 16.7) | \`$B/sdl/sdl_frame_time\` |
| Frame, game deal at level three ($(f "$fd_n") frames) | median $(f "$fd_med") ms, p99 $(f "$fd_p99") ms | empty stage p99 $(f "$ff_p99") ms | p99 < 16.7 ms | $(verdict "$fd_p99" "<" 16.7) | \`$B/sdl/sdl_frame_time\` |
| RSS, start / after 68 pages / after 68 pages again | $(f "$m_start") / $(f "$m_v1") / $(f "$m_v2") MB (visit 1: anon $(f "$m_anon"), files $(f "$m_file")) | | < 120 MB | $(verdict "$m_v2" "<" 120) | \`$B/sdl/sdl_memory\` |
| RSS growth, visit 1 to visit 2 (visit 2 to visit 3) | $(f "$m_growth") MB ($(f "$m_growth3") MB) | | none | $(verdict "$m_growth" "<" 0.5) | \`$B/sdl/sdl_memory\` |
| RSS with no sound decoded (muted), visits 1 / 2 / 3 | $(f "$mm_v1") / $(f "$mm_v2") / $(f "$mm_v3") MB | | (reference) | | \`$B/sdl/sdl_memory --mute\` |
| Pack size | $pack_mb MB ($audio_mb MB audio); $n_sounds sounds ($sound_min min), $n_symbols symbols | | | | \`du -sm build/pack\` |
| Pack load (median of 10) | $(f "$pl") ms | | well under 100 ms | $(verdict "$pl" "<" 50) | \`$B/bench_pack_load\` |
| Idle CPU, book open on page 1, nothing sounding (15 s) | $(f "$idle") % of one CPU | | < 1 % | $(verdict "$idle" "<" 1) | \`$B/sdl/sdl_idle\` |
EOF
# The web edition: its own table, from one run of headless Chromium (make web builds the site).
step "web edition (make web, bench/web/web_bench.py)"
if make -s web >"$OUT/web-build.log" 2>&1; then
  echo
  echo "Web edition (headless Chromium, 412 × 915 at 2.625, software raster):"
  echo
  echo "| Figure | Measured | Floor / reference | Goal | Verdict | Command |"
  echo "|---|---|---|---|---|---|"
  /usr/bin/python3 bench/web/web_bench.py build-web/site 2>"$OUT/web-bench.err" | tee "$OUT/web-bench.txt" | grep '^| ' || RC[web]=1
else
  RC[web]=1
fi
failed=""
for k in "${!RC[@]}"; do [ "${RC[$k]}" = 0 ] || failed="$failed $k"; done
[ -n "$failed" ] && echo "
Benchmarks that failed:$failed (see $OUT/)"
exit 0
