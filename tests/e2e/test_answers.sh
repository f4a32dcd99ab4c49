# The answers a collector asks for besides the two differences: files in
# common (-c), twins (-t), and other versions (-u), each on a table of name
# pairs that must match and that must not, and on the real lists.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
cd "$WORK"
FOLDER=$(pwd -P)

# run ARGS...: the program with these arguments, its input empty; fails
# unless it ends with status 0 and nothing on standard error.
run() {
  local status=0
  timeout 90 "$QUENDRAL" "$@" </dev/null >stdout 2>stderr || status=$?
  ((status == 0)) && [[ ! -s stderr ]] || fail "$*: status $status, '$(cat stderr)'"
}

# The names of the report's lines, without their CR.
reported() { awk 'NR > 5 && !body && /^\r?$/ { body = 1; next } body { print $1 }' QUENDRAL.TXT | tr -d '\r'; }

# ---- Name pairs: the board's name, yours, and whether they match ----

# options|board's name|your name|match
pairs=(
  "-c|FOO.ZIP|FOO.ARC|yes"
  "-c|FOO.ZIP|foo.zip|yes"
  "-c|FOO.ZIP|FOOBAR.ZIP|no"
  "-c|VERYLONGNAME12.ZIP|VERYLONGNAME99.ZIP|yes"
  "-c -x|FOO.ZIP|foo.zip|yes"
  "-c -x|FOO.ZIP|FOO.ARC|no"
  "-c -x|VERYLONGNAME12.ZIP|VERYLONGNAME99.ZIP|no"
  "-c -t|LZED.HQP|LZED.HLP|yes"
  "-c -t|LZED.HLP|LZED.HZP|yes"
  "-c -t|lzed.hyp|LZED.HLP|yes"
  "-c -t|CRR0140.LBR|CRR0140.ZIP|yes"
  "-c -t|CRR0140.ARK|crr0140.arc|yes"
  "-c -t|ANSI.Z3T|ANSI.WBF|no"
  "-c -t|LZED.HLP|LZED.HAP|no"
  "-c -t|FOO.LZH|FOO.LBH|no"
  "-c -t|FOO.LBR|FOO.DOC|no"
  "-c -t|FOO.LBR|FOOBAR.LBR|no"
)
for pair in "${pairs[@]}"; do
  IFS='|' read -r options board mine match <<<"$pair"
  # Size and date columns make any name an entry.
  printf '%s  1024  01-02-93  a description\r\n' "$board" >BOARD.LST
  printf '%s  512  03-04-91\r\n' "$mine" >MINE.LST
  # Files in common report the board's line; the other two directions
  # report it or yours exactly when they do not match.
  # shellcheck disable=SC2086
  run $options BOARD.LST MINE.LST
  expected=
  [[ $match == no ]] || expected=$board
  [[ $(reported) == "$expected" ]] || fail "$options $board $mine: reported '$(reported)'"
  for direction in "" -d; do
    # shellcheck disable=SC2086
    run ${options#-c} $direction BOARD.LST MINE.LST
    expected=
    [[ $match == yes ]] || expected=$([[ -n $direction ]] && echo "$board" || echo "$mine")
    [[ $(reported) == "$expected" ]] ||
      fail "${options#-c} $direction $board $mine: reported '$(reported)'"
  done
done

# ---- The real lists ----

cp "$DATA"/ZN3UPPCB.PCB "$DATA"/CDALLDIR.DIR "$DATA"/ZN3FOLD.OLD .

# Files in common and the board's files you lack divide the board's
# entries between them, line for line, with -x as with -t (19838: its
# entries all have a size and a date, so a section title is none).
for key in -x -t; do
  run -c $key CDALLDIR.DIR ZN3FOLD.OLD
  common=$(cat stdout)
  reported | sort >common
  run -d $key CDALLDIR.DIR ZN3FOLD.OLD
  reported | sort >lacking
  [[ $(sort -m common lacking | wc -l) == 19838 && -z $(comm -12 common lacking | head -1) ]] ||
    fail "-c $key and -d $key: $(wc -l <common) and $(wc -l <lacking) lines"
  [[ $common == "$(wc -l <common) of 19838 entries of CDALLDIR.DIR reported in $FOLDER/QUENDRAL.TXT" ]] ||
    fail "-c $key: summary '$common'"
done
sed -n 5p QUENDRAL.TXT | grep -q $'^ Listing of files in CDALLDIR.DIR that are not included in ZN3FOLD.OLD\r$' ||
  fail "-d -t: heading '$(sed -n 5p QUENDRAL.TXT)'"
run -c -x CDALLDIR.DIR ZN3FOLD.OLD
sed -n 5p QUENDRAL.TXT | grep -q $'^ Listing of files in CDALLDIR.DIR that are also included in ZN3FOLD.OLD\r$' ||
  fail "-c: heading '$(sed -n 5p QUENDRAL.TXT)'"

# Twins hide what exact names report: squeezed and crunched files and
# other archive formats of your files, and nothing that only shares a base
# name.
run -x CDALLDIR.DIR ZN3FOLD.OLD
reported | sort >exact
run -t CDALLDIR.DIR ZN3FOLD.OLD
[[ $(cat stdout) == "337 of 1184 entries of your list reported in $FOLDER/QUENDRAL.TXT" ]] ||
  fail "-t: summary '$(cat stdout)'"
sed -n 8p QUENDRAL.TXT | grep -q '^ Twins: ' || fail "-t: no note in the heading"
reported | sort >twins
[[ -z $(comm -13 exact twins) ]] || fail "-t reports what -x does not: $(comm -13 exact twins | head -3)"
hidden=$(comm -23 exact twins | tr '\n' ' ')
[[ $hidden == "CROSSREF.LBR CRR0140.LBR HDISK002.DQT HMODEM20.ARK HMSRC20.ARK KENDATE.AQM KQUESTNS.TQT LDIR-H1.ARK LZED.HQP LZHUFCPM.LBR MXM-2416.AZM MXO-SN10.AXM PC-ZUPD3.DZC POE02-90.TYT SAK22A.ZQ0 SUPER8.LBR T3M-AM2.ZQ0 UNITS.ARC Z80MU310.ARC ZHNCF101.FZX ZSIGPOL1.DQC ZSYSTEM.IQS " ]] ||
  fail "-t hides '$hidden'"
grep -q '^ANSI.Z3T$' twins || fail "-t: ANSI.Z3T, which only shares a base name, is not reported"

# Several boards in common: each file once, from the first board, with the
# others that list it.
run -c -x ZN3UPPCB.PCB CDALLDIR.DIR ZN3FOLD.OLD
[[ $(reported | sort | uniq -d | wc -l) == 0 ]] || fail "-c with two boards: a file twice"
grep -q "  ZN3UPPCB.PCB, also on CDALLDIR.DIR"$'\r$' QUENDRAL.TXT ||
  fail "-c with two boards: no line names both"

# ---- Other versions (-u) ----

# your name|the board's name|what follows your line
versions=(
  "CMAZE24.LBR|CMAZE25.LBR|  newer on the board: CMAZE25.LBR"
  "ZFIND15.LBR|zfind14.ark|  older on the board: zfind14.ark"
  "LDSK20.LBR|LDSK20A.LBR|  newer on the board: LDSK20A.LBR"
  "WSOVR11.AQM|WSOVR12.ASM|  newer on the board: WSOVR12.ASM"
  "CMAZE24.LBR|CMAZE24.ARK|"
  "ZFIND9.LBR|ZFIND10.LBR|"
  "SAP38.DOC|SAP60.LBR|"
  "PCPD0788.LBR|PCPD1287.LBR|"
  "DEC85.MZG|DEC86.MZG|"
  "ZFIND14.LBR|ZFINDX15.LBR|"
)
for case in "${versions[@]}"; do
  IFS='|' read -r mine board after <<<"$case"
  printf '%s  1024  01-02-93  a description\r\n' "$board" >BOARD.LST
  printf '%s  512  03-04-91\r\n' "$mine" >MINE.LST
  run -x -u BOARD.LST MINE.LST
  got=$(awk 'NR > 8' QUENDRAL.TXT | tr -d '\r' | sed 's/ *$//')
  [[ $got == "$mine  512  03-04-91${after:+$'\n'$after}" ]] || fail "-u $mine $board: '$got'"
  # The other way round the board's line is followed by yours.
  run -d -x -u MINE.LST BOARD.LST
  got=$(awk 'NR > 8' QUENDRAL.TXT | tr -d '\r' | sed 's/ *$//')
  after=${after/ on the board/ in your list}
  [[ $got == "$mine  512  03-04-91${after:+$'\n'$after}" ]] || fail "-d -u $mine $board: '$got'"
done

# On the real lists: versions in both directions, none for a numbered
# series (Z3HELP01 to Z3HELP44, 23 numbers on the two lists).
run -x -u CDALLDIR.DIR ZN3FOLD.OLD
tr -d '\r' <QUENDRAL.TXT >report
grep -A1 '^CMAZE24.LBR ' report | tail -1 | grep -qx '  newer on the board: CMAZE25.LBR' ||
  fail "-u: CMAZE24.LBR without CMAZE25.LBR"
grep -A2 '^ZFIND14.LBR ' report | tail -2 | tr '\n' '|' |
  grep -qx '  newer on the board: ZFIND15.LBR|  older on the board: ZFIND13.LBR|' ||
  fail "-u: ZFIND14.LBR without ZFIND15.LBR and ZFIND13.LBR"
[[ $(grep -c '^  newer on the board: \|^  older on the board: ' report) == 36 ]] ||
  fail "-u: $(grep -c '^  newer on the board: \|^  older on the board: ' report) lines of versions"
run -d -x -u CDALLDIR.DIR ZN3FOLD.OLD
tr -d '\r' <QUENDRAL.TXT >report
grep -A1 '^ZFIND15.LBR ' report | tail -1 | grep -qx '  older in your list: ZFIND14.LBR' ||
  fail "-d -u: ZFIND15.LBR without ZFIND14.LBR"
grep -A1 '^Z3HELP05.LBR ' report | tail -1 | grep -q '^Z3HELP06.LBR ' ||
  fail "-d -u: versions of a numbered series"
run -d -x -u --format json -o OUT.JSON CDALLDIR.DIR ZN3FOLD.OLD
grep -qx '{"name": "ZFIND15.LBR", .*, "older": \["ZFIND14.LBR"\]}' OUT.JSON ||
  fail "-u --format json: no older versions of ZFIND15.LBR"

echo "all passed"
