#!/usr/bin/env bash
# Draws the PNG sizes of the program's icon with ImageMagick, after the shapes of
# org.example.quillet.svg (scaled by 2). The PNGs are committed; run this again only after
# changing the icon.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  \( -size 232x232 gradient:'#dfe3f5-#8a8eb3' \
     \( -size 232x232 xc:none -fill white -draw "roundrectangle 0,0 231,231 44,44" \) \
     -alpha set -compose DstIn -composite \) -geometry +12+12 -compose Over -composite \
  -fill none -stroke '#6b6f96' -strokewidth 4 -draw "roundrectangle 12,12 244,244 44,44" \
  -fill white -stroke '#316ac5' -strokewidth 10 -draw "roundrectangle 36,72 180,180 12,12" \
  -fill none -draw "polyline 42,80 108,132 174,80" \
  -fill '#e08e2b' -stroke '#a04000' -strokewidth 4 \
  -draw "path 'M 224,28 C 192,48 160,100 136,168 L 120,224 L 144,180 C 184,132 216,80 224,28 Z'" \
  -draw "line 220,36 128,212" \
  -strip quillet-256.png
for size in 16 24 32 48 64 128; do
  convert quillet-256.png -resize "${size}x${size}" -strip "quillet-$size.png"
done
