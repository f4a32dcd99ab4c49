#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz/corpus/.

Usage: make_corpus.py [LISTS_DIR]
LISTS_DIR holds real file lists to take a few lines from (default:
/work/shared/lists); a seed whose lists are missing there is left out.
The layouts are those of listjob_check.h and keydecoder_check.h.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SEP = b"\n--8<--\n"
ESC = b"\x1b"


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def listjob_seeds(lists_dir):
    seeds = {
        "empty_both": SEP,
        "board_empty": SEP + crlf(b"FOO.ZIP  mine", b"", b"bar.arc  x"),
        "mine_empty": crlf(b"FOO.ZIP board") + SEP,
        "no_separator": crlf(b"ONLY.ZIP  user list only"),
        "same_twice": crlf(b"A.ZIP one", b"", b" C.ARC three") + SEP
        + crlf(b"A.ZIP one", b"", b" C.ARC three"),
        "extension_and_case": crlf(b"FOO.ARC", b"BAR.ZIP") + SEP
        + crlf(b"foo.zip mine", b"BAR", b"BAZ.ZIP"),
        "lone_lf": b"A.ZIP\nB.ZIP\n" + SEP + b"A.ZIP\nC.ZIP\nD.ZIP\n",
        "lone_cr": b"A.ZIP\rB.ZIP\r" + SEP + b"B.ZIP\rA\r\rZ.ZIP",
        "nuls": b"A\x00.ZIP\r\n\x00\r\n" + SEP + b"A.ZIP\r\n\x00B\x00.ZIP\r\n\n\x00\n",
        "ctrl_z": crlf(b"A.ZIP") + b"\x1aB.ZIP\r\n" + SEP + crlf(b"B.ZIP", b"A.ZIP")
        + b"\x1aC.ZIP\r\n",
        "ctrl_z_mid_line": b"BO\x1aARD.ZIP\r\n" + SEP + b"BO.ZIP\r\nBOARD.ZIP\r\nCUT\x1aTEXT",
        "tabs": b"18E.LBR \tDebugger\r\n\tTAB.ZIP\r\n" + SEP
        + b"18E-SRC.LBR\tSource\r\n \tTAB.ZIP x\r\n\tTAB.ZIP\r\n",
        "leading_blanks": crlf(b"   INDENT.ZIP desc") + SEP
        + crlf(b"   INDENT.ARC", b"      | continuation line", b"    ", b" \t NEXT.ZIP"),
        "long_lines": crlf(b"L" * 90, b"X" * 12 + b".ZIP" + b" " * 60 + b"KEYPART" * 3) + SEP
        + crlf(b"L" * 200, b"VERYLONGNAME123.ZIP", b"M" * 70 + b"KEYFIELD1234" + b"Z" * 30),
        "no_final_line_end": crlf(b"A.ZIP") + SEP + crlf(b"B.ZIP") + b"C.ZIP no line end",
        "high_bytes": crlf(b"\xb3 cont", b"\x80.ZIP") + SEP
        + crlf(b"\xb3 cont", b"\x80\x81.ZIP", b"\xc4\xc4\xc4", b"\xff\xfe.ZIP", b"\x84berall"),
        "dots_and_blanks": crlf(b".ZIP", b"FOOBAR.ZIP", b"FO.ZIP") + SEP
        + crlf(b"", b"FOO.ZIP", b"FOOBARX.ZIP", b"..", b" .", b"A B.C"),
        # Keys are the first 12 characters of the name: these differ only in
        # the 12th (one on each side, one on mine only), or only past the 12th.
        "key_12th_character": crlf(b"ABCDEFGHIJKL.ZIP board", b"TWELVECHARSA x") + SEP
        + crlf(b"ABCDEFGHIJKM.ZIP mine", b"TWELVECHARSB y", b"ABCDEFGHIJKL.ARC same key"),
        "key_past_12_characters": crlf(b"LONGERTHAN12XYZ.ZIP board", b"ABCDEFGHIJKLMN") + SEP
        + crlf(b"LONGERTHAN12ABC.ZIP same key", b"ABCDEFGHIJKLQQ.ARC same key",
               b"LONGERTHAN1.ZIP shorter", b"ABCDEFGHIJK other"),
        "equal_keys": crlf(b"X.ZIP") + SEP
        + crlf(b"DUP.ZIP first", b"AAA.ZIP", b"DUP.ARC second", b"ZZZ.ZIP", b"dup.lbr third"),
    }
    def lines(name, start, count):
        data = (lists_dir / name).read_bytes().split(b"\r\n")
        return b"".join(line + b"\r\n" for line in data[start:start + count])

    real = {
        "beehive": (("BEEHIV92.LST", 60, 25), ("BEEHIV94.LST", 60, 30)),
        "genie_tabs": (("GENIE89.LST", 20, 25), ("GENIE89.LST", 30, 25)),
        "bfds_cp437": (("BFDSLIST.TXT", 0, 30), ("BFDSOWN.BBS", 0, 30)),
        "cpmcd": (("CPMCD94.TXT", 0, 30), ("BEEHIV94.LST", 100, 20)),
    }
    for name, (board, mine) in real.items():
        if (lists_dir / board[0]).is_file() and (lists_dir / mine[0]).is_file():
            seeds[name] = lines(*board) + SEP + lines(*mine)
    if (lists_dir / "GENIE89.LST").is_file():
        genie = (lists_dir / "GENIE89.LST").read_bytes()
        seeds["genie_ctrl_z_padding"] = SEP + genie[genie.rfind(b"\r\n", 0, len(genie) - 200):]
    return seeds


# Key decoder steps: a control byte (low nibble: byte count; bits 4-6: time
# step; bit 7 with no bytes: settle) and its bytes.
def feed(data, step=0):
    out = b""
    while True:
        chunk, data = data[:15], data[15:]
        out += bytes([step << 4 | len(chunk)]) + chunk
        step = 0
        if not data:
            return out


def wait(step):
    return bytes([step << 4])


SETTLE = bytes([0x80])
TO_DEADLINE, JUST_BEFORE, LONG = 3, 2, 6


def keydecoder_seeds():
    utf8, latin1, codepage = 0, 1, 2
    nl_enter, slow = 4, 8
    xterm = b"".join(ESC + s for s in [b"[A", b"[B", b"[C", b"[D", b"OA", b"OD", b"[H", b"[F",
                                       b"OH", b"OF", b"[1;5A", b"[1;2D", b"[3;5~", b"[Z"])
    vt220 = b"".join(ESC + b"[%d~" % n for n in [1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 17, 18,
                                               19, 20, 21, 23, 24])
    rxvt = b"".join(ESC + s for s in [b"[7~", b"[8~", b"[2$", b"[3^", b"[5@", b"[a", b"[b",
                                      b"Od", b"Oa", b"Oj", b"Oy", b"OM"])
    linux = b"".join(ESC + b"[[" + bytes([c]) for c in b"ABCDE")
    return {
        "xterm": bytes([utf8]) + feed(xterm),
        "xterm_spread": bytes([utf8]) + b"".join(feed(ESC + s, 1) for s in [b"OP", b"OQ", b"[A"]),
        "vt220": bytes([utf8]) + feed(vt220),
        "rxvt": bytes([latin1]) + feed(rxvt),
        "linux_console": bytes([codepage]) + feed(linux),
        "lone_esc": bytes([utf8]) + feed(ESC) + wait(JUST_BEFORE) + wait(TO_DEADLINE)
        + feed(b"x"),
        "lone_esc_then_key": bytes([utf8]) + feed(ESC) + feed(b"[A", LONG) + feed(ESC) + feed(b"[B"),
        "esc_slow": bytes([slow]) + feed(ESC) + wait(1) + feed(b"[") + wait(TO_DEADLINE),
        "esc_esc": bytes([utf8]) + feed(ESC * 3) + wait(TO_DEADLINE),
        "partial_sequences": bytes([utf8]) + feed(ESC + b"[") + wait(TO_DEADLINE) + feed(ESC + b"[1;")
        + wait(LONG) + feed(ESC + b"O") + SETTLE,
        "broken_sequences": bytes([utf8]) + feed(ESC + b"[1\x01" + ESC + b"[\xc3\xa9" + ESC + b"x"),
        "long_parameters": bytes([utf8]) + feed(ESC + b"[" + b"1;" * 20 + b"~") + feed(ESC + b"[" +
                                                                          b"9" * 40 + b"A"),
        "reports": bytes([utf8]) + feed(ESC + b"[?1;2c" + ESC + b"[<0;12;5M" + ESC + b"[12;40R"),
        "utf8": bytes([utf8]) + feed("äöü é ç ñ ░▒▓ │┤ ╔═╗ αß π ∞ ≈ ° ·".encode()),
        "utf8_partial": bytes([utf8]) + feed(b"\xc3") + wait(TO_DEADLINE) + feed(b"\xe2\x94")
        + feed(b"\x82\xf0\x9f\x98\x80\x80\xc0\xaf\xed\xa0\x80") + SETTLE + SETTLE,
        "utf8_esc_inside": bytes([utf8]) + feed(b"\xe2\x94" + ESC + b"[A\xe2" + ESC),
        "latin1": bytes([latin1]) + feed(bytes(range(0x80, 0x100))),
        "codepage": bytes([codepage]) + feed(bytes(range(0x80, 0x100))),
        "controls": bytes([utf8]) + feed(bytes(range(0, 0x20)) + b"\x7f\r\n\n\r\r\n"),
        "script_newlines": bytes([nl_enter]) + feed(b"ab\r\ncd\ne\r\r\n\n\x08\x7f\t"),
    }


# Small real archives of every ARC method, and squeezed files, from the
# repository's own copies.
ARC_SEEDS = {
    "arc": ["FILTERZ.ARC", "EP-ADDS.ARK", "TYPEL3.ARK", "VIEWTEXT.ARK", "ZCCP.ARK"],
    "squeezed": ["22CPM.DQC", "KPFIXSEL.AQM"],
}


# Single members of larger archives, each made an archive of its own.
ARC_MEMBERS = [("SPK.ARC", b"SPK.DOC"), ("TODAY.ARC", b"TODAY.PAS")]


def arc_member(archive, wanted):
    """The member named `wanted` of `archive` with an end marker after it."""
    at = 0
    while archive[at] == 0x1A and archive[at + 1] not in (0, 0x1A):
        header = 25 if archive[at + 1] == 1 else 29
        end = at + header + int.from_bytes(archive[at + 15:at + 19], "little")
        if archive[at + 2:at + 15].split(b"\0")[0] == wanted:
            return archive[at:end] + b"\x1a\x00"
        at = end
    raise KeyError(wanted)


def arc_seeds():
    archives = HERE.parent / "data" / "archives"
    seeds = {name.lower(): (archives / folder / name).read_bytes()
             for folder, names in ARC_SEEDS.items() for name in names}
    for name, member in ARC_MEMBERS:
        seeds[member.decode().lower()] = arc_member((archives / "arc" / name).read_bytes(), member)
    seeds["empty_archive"] = b"\x1a\x00"
    seeds["no_end_marker"] = (b"\x1a\x02A.TXT" + bytes(8) + b"\x03\x00\x00\x00" + bytes(4)
                              + b"\x61\x22" + b"\x03\x00\x00\x00abc" + b"\x1a" * 20)
    return seeds


def write(directory, seeds):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


def main():
    lists_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/work/shared/lists")
    write(HERE / "corpus" / "listjob", listjob_seeds(lists_dir))
    write(HERE / "corpus" / "keydecoder", keydecoder_seeds())
    write(HERE / "corpus" / "arc", arc_seeds())


if __name__ == "__main__":
    main()
