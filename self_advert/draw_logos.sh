#!/bin/sh
# Draws the other-apps logos (240 × 240 PNG, shown at 120 × 120) with ImageMagick.
# Run from anywhere: sh self_advert/draw_logos.sh
set -eu
cd "$(dirname "$0")/logo"
IM=${IM:-convert-im6.q16}
command -v "$IM" >/dev/null 2>&1 || IM=convert
AR=/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf
LAT=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf

# tile COLOUR OUT [draw args…]: a rounded square with a soft lower band, then the drawing.
tile() {
  colour=$1; out=$2; shift 2
  "$IM" -size 240x240 xc:none \
    -fill "$colour" -draw "roundrectangle 8,8 231,231 44,44" \
    -fill '#ffffff22' -draw "roundrectangle 8,150 231,231 44,44" \
    "$@" -strip -define png:color-type=6 "$out"
}

# this app: an open book with alif-ba
tile '#0f766e' dravilo.png \
  -fill '#fffaf0' -draw "polygon 40,70 118,84 118,190 40,176" -draw "polygon 200,70 122,84 122,190 200,176" \
  -fill '#e9c46a' -draw "rectangle 117,82 123,192" \
  -font "$AR" -pointsize 72 -fill '#0f766e' -annotate +56+160 'ب' -annotate +150+160 'ا'

# the second part: the book in another colour with the numeral two
tile '#1d4e89' dravilo_part2.png \
  -fill '#fffaf0' -draw "polygon 40,70 118,84 118,190 40,176" -draw "polygon 200,70 122,84 122,190 200,176" \
  -fill '#e9c46a' -draw "rectangle 117,82 123,192" \
  -font "$AR" -pointsize 80 -fill '#1d4e89' -annotate +58+166 '٢' -annotate +148+166 'ت'

# prayer: a mat with its arch
tile '#2f7d32' namaz.png \
  -fill '#f4e1c1' -draw "roundrectangle 62,40 178,200 10,10" \
  -fill '#b3261e' -draw "roundrectangle 72,90 168,190 6,6" -draw "ellipse 120,92 48,42 180,360" \
  -fill '#f4e1c1' -draw "roundrectangle 84,104 156,178 4,4" -draw "ellipse 120,106 36,30 180,360" \
  -fill '#e9c46a' -draw "circle 120,132 120,142"

# supplications: a crescent and a star
tile '#6a3d9a' duas.png \
  -fill '#fffaf0' -draw "circle 110,120 110,50" -fill '#6a3d9a' -draw "circle 136,108 136,46" \
  -fill '#e9c46a' -draw "polygon 170,76 177,96 198,96 181,108 188,128 170,116 152,128 159,108 142,96 163,96"

# recitation rules: a letter with its vowel marks
tile '#c2571a' tajweed.png \
  -fill '#fffaf0' -draw "circle 120,124 120,44" \
  -font "$AR" -pointsize 96 -fill '#c2571a' -gravity center -annotate +0-8 'ج' -gravity northwest \
  -fill '#1f2937' -draw "polygon 100,78 140,68 142,76 102,86"

# a letter game: four cards
tile '#b3261e' letters.png \
  -fill '#fffaf0' -draw "roundrectangle 44,44 114,114 12,12" -draw "roundrectangle 126,44 196,114 12,12" \
  -draw "roundrectangle 44,126 114,196 12,12" -fill '#e9c46a' -draw "roundrectangle 126,126 196,196 12,12" \
  -font "$AR" -pointsize 52 -fill '#b3261e' -gravity center \
  -annotate -41-44 'ع' -annotate +41-37 'س' -annotate -41+36 'م' -gravity northwest

# the calendar: a page with a crescent
tile '#0b5394' calendar.png \
  -fill '#fffaf0' -draw "roundrectangle 46,56 194,196 14,14" \
  -fill '#e06666' -draw "roundrectangle 46,56 194,96 14,14" -draw "rectangle 46,80 194,96" \
  -fill '#0b5394' -draw "roundrectangle 76,40 88,72 6,6" -draw "roundrectangle 152,40 164,72 6,6" \
  -fill '#e9c46a' -draw "circle 120,146 120,108" -fill '#fffaf0' -draw "circle 138,138 138,104"

# the prayer direction: a compass
tile '#14532d' qibla.png \
  -fill '#fffaf0' -draw "circle 120,120 120,40" -fill none -stroke '#e9c46a' -strokewidth 6 \
  -draw "circle 120,120 120,52" -stroke none \
  -fill '#b3261e' -draw "polygon 120,60 136,120 104,120" -fill '#1f2937' -draw "polygon 120,180 136,120 104,120" \
  -fill '#e9c46a' -draw "circle 120,120 120,130"

# all the maker's apps: a grid of nine
tile '#374151' more_apps.png \
  -fill '#fffaf0' \
  -draw "roundrectangle 50,50 94,94 10,10" -draw "roundrectangle 98,50 142,94 10,10" -draw "roundrectangle 146,50 190,94 10,10" \
  -draw "roundrectangle 50,98 94,142 10,10" -fill '#e9c46a' -draw "roundrectangle 98,98 142,142 10,10" \
  -fill '#fffaf0' -draw "roundrectangle 146,98 190,142 10,10" \
  -draw "roundrectangle 50,146 94,190 10,10" -draw "roundrectangle 98,146 142,190 10,10" -draw "roundrectangle 146,146 190,190 10,10"
