#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick. The PNGs are committed; run this again only
# after changing a picture here.
set -euo pipefail
cd "$(dirname "$0")"

# icon <file> <colour> <glyph> [pointsize]: a 16 x 16 rounded square with a white glyph.
icon() {
  convert -size 16x16 xc:none -fill "$2" -stroke none -draw "roundrectangle 0,0 15,15 3,3" \
    -font DejaVu-Sans-Bold -pointsize "${4:-11}" -fill white -gravity center -annotate +0+0 "$3" \
    -strip "16/$1.png"
}
icon help '#316AC5' '?'
icon topics '#316AC5' '≡' 13
icon incoming '#2E8B57' '✉' 12
icon hold '#A0522D' '▤' 12
icon agents '#6A5ACD' '⚙' 12
icon secure '#228B22' '✔'
icon exit '#C0392B' '⇥' 12
icon tag '#D68910' '#'
icon web '#1F77B4' '@'
icon send '#16A085' '➤' 11
icon back '#5D6D7E' '◀' 10
icon receive '#2E8B57' '↓' 12
icon tagged '#D68910' '★' 11
icon permitted '#1E8449' '✓'
icon spam '#C0392B' '!'
icon list '#5D6D7E' '☰' 11
icon content '#5D6D7E' '¶'
icon next '#316AC5' '▶' 9
icon prev '#316AC5' '◀' 9
icon delete '#C0392B' '✕'
icon storage '#A0522D' '⇣' 12
icon addaddress '#1E8449' '+' 13
icon removeaddress '#C0392B' '−' 13
icon selectall '#316AC5' '☑' 12
icon unselectall '#7F8C8D' '☐' 12
icon add '#1E8449' '+' 13
icon edit '#D68910' '✎' 12
icon save '#316AC5' '↧' 12
icon ok '#1E8449' '✓'
icon cancel '#C0392B' '✕'
icon counter '#8A8EB3' '•' 12
icon agent '#6A5ACD' '▣' 11
icon outgoing '#D68910' '↑' 12
icon pop3server '#1F77B4' 'P' 11

# kind-<role>: the message box's 36 x 36 pictures.
kind() {
  convert -size 36x36 xc:none -fill "$2" -stroke '#FFFFFF' -strokewidth 2 -draw "$3" \
    -stroke none -font DejaVu-Sans-Bold -pointsize 22 -fill "${5:-white}" -gravity center \
    -annotate +0+1 "$4" -strip "kind-$1.png"
}
# The paper clip of a message with attachments: a wire with two bends, drawn large and slanted.
convert -size 64x64 xc:none -fill none -stroke '#2F3B47' -strokewidth 4.6 \
  -draw "path 'M 19 50 L 19 17 A 11.5 11.5 0 0 1 42 17 L 42 48 A 6 6 0 0 1 30 48 L 30 24'" \
  -distort SRT 30 -resize 16x16 -strip 16/attachment.png

kind question '#316AC5' 'circle 18,18 18,2' '?'
kind info '#316AC5' 'circle 18,18 18,2' 'i'
kind mistake '#C0392B' 'circle 18,18 18,2' '✕'
kind warning '#F1C40F' 'polygon 18,2 34,33 2,33' '!' '#333333'

# The product picture, the banner and the two strips of the home page.
convert -size 310x160 gradient:'#DDE6F7'-'#8A8EB3' \
  -fill '#FFFFFF' -stroke '#316AC5' -strokewidth 2 -draw "roundrectangle 24,40 118,112 6,6" \
  -stroke '#316AC5' -strokewidth 2 -draw "line 24,40 71,80" -draw "line 118,40 71,80" \
  -stroke none -fill '#D68910' -draw "polygon 100,120 150,30 158,34 108,124" \
  -font DejaVu-Sans-Bold -pointsize 40 -fill '#1D2A5C' -annotate +150+95 'Quillet' \
  -font DejaVu-Sans -pointsize 13 -fill '#1D2A5C' -annotate +152+120 'your mail, sorted' \
  -strip product.png
convert -size 186x41 xc:white -fill '#E4EDFA' -draw "roundrectangle 0,4 185,36 6,6" \
  -font DejaVu-Sans-Bold -pointsize 11 -fill '#316AC5' -gravity center \
  -annotate +0+0 'tagged · permitted · spam' -strip banner.png
convert -size 600x41 gradient:'#E4EDFA'-'#B9BED7' -rotate 90 -resize 600x41! \
  -font DejaVu-Sans-Bold -pointsize 16 -fill '#1D2A5C' -gravity west -annotate +12+0 'Quillet' \
  -strip home-strip1.png
convert -size 600x41 gradient:'#FFFBF0'-'#FFEFC6' -rotate 90 -resize 600x41! \
  -font DejaVu-Sans -pointsize 12 -fill '#755435' -gravity west -annotate +12+0 'Check · sort · decide' \
  -strip home-strip2.png

# The resource list.
{
  echo '<RCC>'
  echo '  <qresource prefix="/pictures">'
  for f in *.png 16/*.png; do echo "    <file alias=\"$f\">pictures/$f</file>"; done
  # The program's icon, drawn for the desktop entry, on every window.
  for n in 16 24 32 48 64; do echo "    <file alias=\"program-$n.png\">../../../desktop/icons/quillet-$n.png</file>"; done
  echo '  </qresource>'
  echo '</RCC>'
} > ../pictures.qrc
