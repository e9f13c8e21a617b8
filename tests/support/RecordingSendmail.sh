#!/bin/sh
# Stands in for sendmail: keeps each call's arguments and standard input, then exits with the
# status listed for that call in "statuses" (one a line; 0 when none is listed).
dir=$(dirname "$0")
n=$(cat "$dir/count" 2>/dev/null || echo 0)
n=$((n + 1))
echo "$n" > "$dir/count"
for arg in "$@"; do printf '%s\n' "$arg"; done > "$dir/args.$n"
cat > "$dir/message.$n"
status=$(sed -n "${n}p" "$dir/statuses" 2>/dev/null)
exit "${status:-0}"
