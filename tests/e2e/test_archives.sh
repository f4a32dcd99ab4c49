# The period's archives as lists: BEEHIVE.ZIP's imploded list gives the
# report its member gives as a plain file, and so do a .tar.gz, an archive
# inside an archive and ARCHIVE: (an archive's directory as a list). An
# archive of each format cut short, with a changed byte, with a method no
# decoder reads, or with a member that claims too much stops the run with
# status 1 and its message, before anything is written: the report of an
# earlier run is left as it was. /dev/zero as a list stops at the bound of
# what is held in memory.
source "$(dirname "$0")/lib.sh"

for tool in python3 tar gzip bzip2 xz zip unzip nomarch unar; do
  command -v "$tool" >/dev/null || fail "these tests need $tool"
done
ARCHIVES=$SOURCE_DIR/tests/data/archives
cd "$WORK"

body() { tail -n +6 "$1"; }

# BEEHIVE.ZIP's list as the reference extracts it, then as a list read
# from inside the archive.
cp "$ARCHIVES/zip/BEEHIVE.ZIP" .
unzip -p BEEHIVE.ZIP BEEHIVE.LST >BEEHIVE.LST
printf 'ZCPR3.LBR  an old tool\r\nNOT-THERE.ARC  a tool of mine\r\n' >MINE.TXT
"$QUENDRAL" BEEHIVE.LST MINE.TXT </dev/null >/dev/null 2>&1 || fail "the plain list"
body QUENDRAL.TXT >plain.body
rm QUENDRAL.TXT
expect_same() { # DESCRIPTION BBSLIST
  local status=0
  "$QUENDRAL" "$2" MINE.TXT </dev/null >stdout 2>stderr || status=$?
  ((status == 0)) || fail "$1: exit status $status, stderr: $(cat stderr)"
  cmp -s <(body QUENDRAL.TXT) plain.body || fail "$1: the report differs from the plain list's"
  rm QUENDRAL.TXT
}
expect_same "the imploded BEEHIVE.ZIP" BEEHIVE.ZIP
mkdir tree && cp BEEHIVE.LST tree/ && tar -czf LISTS.TAR.GZ -C tree BEEHIVE.LST
expect_same "a .tar.gz" LISTS.TAR.GZ
zip -q OUTER.ZIP BEEHIVE.ZIP MINE.TXT
expect_same "an archive inside an archive" OUTER.ZIP:BEEHIVE.ZIP:BEEHIVE.LST

# ARCHIVE: is the archive's members, one a line with size and date: what
# of a board's list a downloaded archive or library lacks (-d).
archive_directory() { # DESCRIPTION ARCHIVE BOARD-LINES WANTED
  printf '%s\r\n' $3 >BOARD.TXT
  local status=0
  "$QUENDRAL" -d -x --format names -o - BOARD.TXT "$2": </dev/null >stdout 2>stderr || status=$?
  ((status == 0)) || fail "$1: exit status $status, stderr: $(cat stderr)"
  [[ $(cat stdout) == "$4" ]] || fail "$1: the names the archive lacks: $(cat stdout)"
}
cp "$ARCHIVES/zip/ZLL122.ZIP" "$ARCHIVES/arc/ZCCP.ARK" "$ARCHIVES/lbr/DLCR.LBR" .
archive_directory "ZIP:" ZLL122.ZIP "KEYS.ASM KEYS.COM NEWKEYS.DOC LIBRARY.DOC" "NEWKEYS.DOC"
archive_directory "ARC:" ZCCP.ARK "ccp.com zinstal.zpm CCP.DOC" "CCP.DOC"
archive_directory "LBR:" DLCR.LBR "DL.COM DLCR.COM DLCR.DOC" "DLCR.DOC"
# A member in a folder is named as a board names the file, its folder
# after the size and date.
mkdir -p tree/sub tree/other
printf 'foo\r\n' >tree/sub/FOO.TXT
printf 'a foo\r\n' >tree/other/FOO.TXT
(cd tree && zip -qr ../FOLDERS.ZIP sub other && tar -cf ../FOLDERS.TAR sub other)
archive_directory "ZIP with folders:" FOLDERS.ZIP "FOO.TXT BAR.TXT" "BAR.TXT"
archive_directory "tar with folders:" FOLDERS.TAR "FOO.TXT BAR.TXT" "BAR.TXT"
printf '%s\r\n' "BAR.TXT" >BAR.LST
"$QUENDRAL" -o - BAR.LST FOLDERS.ZIP: </dev/null >stdout 2>/dev/null || fail "ZIP with folders: as your list"
grep -Eq '^FOO.TXT +5  [0-9-]{8}  sub/ *'$'\r''?$' stdout && grep -Eq '^FOO.TXT +7  [0-9-]{8}  other/ *'$'\r''?$' stdout ||
  fail "ZIP with folders: as your list: $(grep FOO.TXT stdout)"
"$QUENDRAL" ALLFILES.TXT ZLL122.ZIP: </dev/null >/dev/null 2>&1 || fail "ZIP: as your list"
grep -Eq '^KEYS.ASM +5120  09-01-86 ' QUENDRAL.TXT ||
  fail "ZIP: as your list: $(grep KEYS.ASM QUENDRAL.TXT)"

# CUTILS.LBR, a member of MBUG004.ARC, has garbage in its directory's own
# entry, the directory's CRC among it, and entries that hold together: it
# is read, and the summary says what was read past. The reference takes
# the library only with that garbage zeroed (and then finds the members'
# CRCs, which are not set, wrong: its status says nothing here).
cp "$ARCHIVES/arc/MBUG004.ARC" .
nomarch -p MBUG004.ARC cutils.lbr >CUTILS.LBR
python3 -c 'd = bytearray(open("CUTILS.LBR", "rb").read()); d[16:32] = bytes(16)
open("ZEROED.LBR", "wb").write(d)'
unar -q -D -o cutils ZEROED.LBR >/dev/null 2>&1 || true
[[ -s cutils/CPMCALC.C ]] || fail "the reference did not extract CPMCALC.C from CUTILS.LBR"
"$QUENDRAL" MINE.TXT cutils/CPMCALC.C </dev/null >/dev/null 2>&1 || fail "CPMCALC.C as a plain list"
body QUENDRAL.TXT >cpmcalc.body
for given in CUTILS.LBR:CPMCALC.C MBUG004.ARC:CUTILS.LBR:CPMCALC.C; do
  status=0
  "$QUENDRAL" MINE.TXT "$given" </dev/null >stdout 2>stderr || status=$?
  ((status == 0)) || fail "$given: exit status $status, stderr: $(cat stderr)"
  cmp -s <(body QUENDRAL.TXT) cpmcalc.body || fail "$given: the report differs from the plain list's"
  within=""
  [[ $given == MBUG004.ARC:* ]] && within=" in CUTILS.LBR"
  [[ $(cat stdout) == *"; $given: read past a directory CRC-16 that differs$within" ]] ||
    fail "$given: the summary: $(cat stdout)"
done
rm QUENDRAL.TXT

# Each damaged archive: the message and status 1, the old report kept.
"$QUENDRAL" ALLFILES.TXT MYFILES.TXT </dev/null >/dev/null 2>&1
cp QUENDRAL.TXT report.before
# Writes ARCHIVE changed by the Python statements on its bytes d as OUT.
changed() { # ARCHIVE OUT STATEMENTS
  python3 -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read())
def put32(at, v): d[at:at + 4] = v.to_bytes(4, "little")
def lzh_sum(): d[1] = sum(d[2:2 + d[0]]) & 0xFF
exec(sys.argv[3])
open(sys.argv[2], "wb").write(d)' "$@"
}
cp "$ARCHIVES/lzh/SFXHEADR.LZH" "$ARCHIVES/squeezed/KPFIXSEL.AQM" "$ARCHIVES/crunched/MDISK.IZF" .
central='c = d.find(b"PK\x01\x02")'
changed BEEHIVE.ZIP CUT.ZIP 'del d[len(d) // 2:]'
changed BEEHIVE.ZIP BYTE.ZIP 'd[2000] ^= 0x01'
changed BEEHIVE.ZIP M7.ZIP "$central"'; d[8] = d[c + 10] = 7'
changed BEEHIVE.ZIP BOMB.ZIP "$central"'; put32(22, 0xC0000000); put32(c + 24, 0xC0000000)'
changed ZCCP.ARK CUT.ARK 'del d[5000:]'
changed ZCCP.ARK BYTE.ARK 'd[29 + 300] ^= 0x01'
changed ZCCP.ARK M10.ARK 'd[1] = 10'
changed ZCCP.ARK BOMB.ARK 'put32(25, 0xC0000000)'
changed SFXHEADR.LZH CUT.LZH 'del d[2000:]'
changed SFXHEADR.LZH BYTE.LZH 'd[1000] ^= 0x01'
changed SFXHEADR.LZH M9.LZH 'd[5] = ord("9"); lzh_sum()'
changed SFXHEADR.LZH BOMB.LZH 'put32(11, 0xC0000000); lzh_sum()'
changed DLCR.LBR CUT.LBR 'del d[1000:]'
changed DLCR.LBR BYTE.LBR 'd[len(d) - 200] ^= 0x01'
changed DLCR.LBR RANGE.LBR 'd[32 + 12] = 0'
changed KPFIXSEL.AQM CUT.AQM 'del d[len(d) // 2:]'
changed KPFIXSEL.AQM BYTE.AQM 'd[len(d) // 2] ^= 0x01'
changed MDISK.IZF CUT.IZF 'del d[len(d) // 2:]'
changed MDISK.IZF BYTE.IZF 'd[len(d) // 2] ^= 0x01'
changed MDISK.IZF V1.IZF 'd[d.index(0, 2) + 2] = 0x10'  # the first version's revision

# description|your list|what standard error says
failures=(
  'ZIP cut short|CUT.ZIP|damaged archive CUT.ZIP: cut short'
  'ZIP with a changed byte|BYTE.ZIP|damaged archive BYTE.ZIP: BEEHIVE.LST: CRC-32 differs'
  'ZIP method 7|M7.ZIP|unreadable member in M7.ZIP: BEEHIVE.LST uses ZIP method 7 (tokenized), which QUENDRAL cannot read'
  'ZIP bomb|BOMB.ZIP|list too large BOMB.ZIP: BEEHIVE.LST: claims 3221225472 bytes'
  'ARC cut short|CUT.ARK|damaged archive CUT.ARK: cut short'
  'ARC with a changed byte|BYTE.ARK:ccp.com|damaged archive BYTE.ARK:ccp.com: CCP.COM: CRC-16 differs'
  'ARC method 10|M10.ARK:ccp.com|unreadable member in M10.ARK:ccp.com: CCP.COM uses ARC method 10 (crushed), which QUENDRAL cannot read'
  'ARC bomb|BOMB.ARK:ccp.com|list too large BOMB.ARK:ccp.com: CCP.COM: '
  'LZH cut short|CUT.LZH|damaged archive CUT.LZH: cut short'
  'LZH with a changed byte|BYTE.LZH|damaged archive BYTE.LZH: SFX.ML: CRC-16 differs'
  'LZH method -lh9-|M9.LZH|unreadable member in M9.LZH: SFX.ML uses LZH method -lh9-, which QUENDRAL cannot read'
  'LZH bomb|BOMB.LZH|list too large BOMB.LZH: SFX.ML: '
  'LBR cut short|CUT.LBR|damaged archive CUT.LBR: cut short'
  'LBR with a changed byte|BYTE.LBR|damaged archive BYTE.LBR: DLCR.COM: CRC-16 differs'
  "LBR with a changed sector range|RANGE.LBR|damaged archive RANGE.LBR: the directory's CRC-16 differs: -READ.ME begins inside the directory"
  'squeezed file cut short|CUT.AQM|damaged archive CUT.AQM: cut short'
  'squeezed file with a changed byte|BYTE.AQM|damaged archive BYTE.AQM: checksum differs'
  'crunched file cut short|CUT.IZF|damaged archive CUT.IZF: cut short'
  'crunched file with a changed byte|BYTE.IZF|damaged archive BYTE.IZF: '
  'crunched file of the first version|V1.IZF|unreadable member in V1.IZF: it uses crunch revision 0x10, which QUENDRAL cannot read'
)
for row in "${failures[@]}"; do
  IFS='|' read -r what given said <<<"$row"
  status=0
  "$QUENDRAL" ALLFILES.TXT "$given" </dev/null >stdout 2>stderr || status=$?
  ((status == 1)) || fail "$what: exit status $status, wanted 1: $(cat stderr)"
  [[ $(cat stderr) == *"$said"* ]] || fail "$what: standard error: $(cat stderr)"
  [[ $(cat stderr) != *Retry* ]] || fail "$what: a retry offered: $(cat stderr)"
  cmp -s QUENDRAL.TXT report.before || fail "$what: the old report was changed"
  expect_no_work_files . "$what"
done

# A member that inflates to more than the memory the run may have: out of
# memory, said so. (The sanitizers need more address space than this.)
if ! built_with_sanitizer; then
  head -c 300000000 /dev/zero >ZEROS.TXT
  zip -q ZEROS.ZIP ZEROS.TXT
  rm ZEROS.TXT
  status=0
  (ulimit -v 200000 && exec "$QUENDRAL" ALLFILES.TXT ZEROS.ZIP </dev/null >stdout 2>stderr) ||
    status=$?
  ((status == 1)) || fail "out of memory: exit status $status: $(cat stderr)"
  [[ $(cat stderr) == *"out of memory ZEROS.ZIP: ZEROS.TXT"* ]] ||
    fail "out of memory: standard error: $(cat stderr)"
  cmp -s QUENDRAL.TXT report.before || fail "out of memory: the old report was changed"
fi

# Every format cut to its first 1 to 32 bytes: refused as damaged, or
# read as the text those bytes are (a cut ZIP's "P" or "PK"). An LZH
# header's first two bytes are its length and checksum: cut before its
# method, it cannot be told from text.
cp "$ARCHIVES/lzh/SFXHEADR.LZH" "$ARCHIVES/arc/ZCCP.ARK" .
gzip -c BEEHIVE.LST >CUT.GZ
bzip2 -c BEEHIVE.LST >CUT.BZ2
xz -c BEEHIVE.LST >CUT.XZ
for whole in BEEHIVE.ZIP ZCCP.ARK SFXHEADR.LZH DLCR.LBR KPFIXSEL.AQM MDISK.IZF LISTS.TAR.GZ \
  CUT.GZ CUT.BZ2 CUT.XZ; do
  for ((n = 1; n <= 32; n++)); do
    head -c "$n" "$whole" >CUT.LST
    status=0
    "$QUENDRAL" ALLFILES.TXT CUT.LST </dev/null >stdout 2>stderr || status=$?
    if ((status == 0)); then
      [[ $whole == *.LZH ]] && ((n < 3)) ||
        ! LC_ALL=C grep -qP '[\x00-\x08\x0b\x0e-\x19\x1c-\x1f]' CUT.LST ||
        fail "$whole cut to $n bytes: read as text"
      mv QUENDRAL.TXT report.cut
      cp report.before QUENDRAL.TXT
    else
      ((status == 1)) && [[ $(cat stderr) == *"damaged archive CUT.LST: "* ]] ||
        fail "$whole cut to $n bytes: exit status $status: $(cat stderr)"
    fi
  done
done

# /dev/zero never ends: it is read up to the bound and no further.
status=0
timeout 60 "$QUENDRAL" ALLFILES.TXT /dev/zero </dev/null >stdout 2>stderr || status=$?
((status == 1)) || fail "/dev/zero: exit status $status: $(cat stderr)"
[[ $(cat stderr) == *"list too large /dev/zero: more than 1 GiB"* ]] ||
  fail "/dev/zero: standard error: $(cat stderr)"
cmp -s QUENDRAL.TXT report.before || fail "/dev/zero: the old report was changed"
echo "PASS"
