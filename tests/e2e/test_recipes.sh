# The README's recipes, on the shipped board's list: your own list made from
# a folder with ls and with find -printf, the board's list read from inside
# a ZIP archive, and the names the report holds, one per line, taken out of
# it for the next step.
source "$(dirname "$0")/lib.sh"

mkdir "$WORK/files"
# Two the board has (BEEHIVE.ARC as BEEHIVE.ZIP: the extension does not
# count), two it lacks.
for name in BEEHIVE.ARC BEENEW.LST LT30.LBR PRNTEP05.ARC; do
  head -c 1234 /dev/zero >"$WORK/files/$name"
done
touch -d 2027-01-02 "$WORK/files"/*

names_reported() {
  awk '/^[^ \r]/ { sub(/\r$/, ""); print $1 }' "$WORK/QUENDRAL.TXT"
}

(cd "$WORK" && zip -q FILES.ZIP ALLFILES.TXT)

# The last two against the list find made; -x, whose heading has one line
# more, also reports BEEHIVE.ARC, since the board has BEEHIVE.ZIP.
for recipe in ls find zip exact; do
  rm -f "$WORK/QUENDRAL.TXT"
  board=ALLFILES.TXT option=-e count=2 names=$'LT30.LBR\nPRNTEP05.ARC'
  case $recipe in
    ls) ls "$WORK/files" >"$WORK/MINE.TXT" ;;
    find) find "$WORK/files" -maxdepth 1 -type f -printf '%-12f %10s  %TD\n' >"$WORK/MINE.TXT" ;;
    zip) board=FILES.ZIP:ALLFILES.TXT ;;
    exact) option=-x count=3 names=$'BEEHIVE.ARC\nLT30.LBR\nPRNTEP05.ARC' ;;
  esac
  (cd "$WORK" && timeout 90 "$QUENDRAL" "$option" "$board" MINE.TXT </dev/null >stdout 2>stderr) ||
    fail "$recipe: exit status $?: $(cat "$WORK/stderr")"
  [[ $(cat "$WORK/stdout") == "$count of 4 entries of your list reported in "* ]] ||
    fail "$recipe: the summary was '$(cat "$WORK/stdout")'"
  [[ $(names_reported) == "$names" ]] ||
    fail "$recipe: the names taken from the report: $(names_reported | tr '\n' ' ')"
done
grep -qx "BEEHIVE.ARC        1234  01/02/27" "$WORK/MINE.TXT" ||
  fail "find -printf: a line of the list is not as a board's: $(head -1 "$WORK/MINE.TXT")"
