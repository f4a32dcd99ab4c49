#!/usr/bin/python3
"""A picture of what a program shows on a terminal, drawn cell by cell.

    tools/screen_picture.py [--rows N] [--dir DIR] [--step wait:TEXT | --step keys:TEXT]...
        [--png FILE] [--check FILE [--ignore-row N]...] [--text FILE] [--cells FILE]
        -- COMMAND [ARG...]

Runs COMMAND on a pseudo-terminal of 80 columns and N rows (25 unless
given) in DIR, feeds all it writes into a terminal emulator (pyte), and
takes the steps in order: wait:TEXT waits until TEXT is on the screen,
keys:TEXT types TEXT (with Python's backslash escapes, so \\r is Enter).
After the last step it waits until the program has ended or written
nothing for a moment, and then:

  --png FILE     draws the screen as a PNG, each cell 8x16 pixels in the
                 console font of GNU Unifont (Debian: psf-unifont) and the
                 16 colours of a VGA text screen, the cursor underlined;
  --check FILE   draws it likewise and fails (status 1) when FILE holds
                 another picture; --ignore-row N leaves row N out (a date);
  --text FILE    writes the screen's rows, one line each;
  --cells FILE   writes one line per cell, "ROW COL FG/BG/FLAGS": the
                 colours 0-15 or d for the default, the flags b (bold),
                 r (reverse) and k (blink), as the end-to-end tests read
                 them from a tmux capture.
"""
import argparse
import codecs
import fcntl
import gzip
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import zlib

import pyte

COLS = 80
FONT = "/usr/share/consolefonts/Unifont-APL8x16.psf.gz"
QUIET = 0.5  # seconds without output after which the screen has settled
TIMEOUT = 60  # seconds that a wait may take
NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
# The VGA text palette: the eight colours, then their bright forms.
PALETTE = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
           (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
           (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]
DEFAULT_FG, DEFAULT_BG = 7, 0


def colour(name):
    """pyte's colour name as 0-15, or "d" for the terminal's default."""
    if name == "default":
        return "d"
    bright = name.startswith("bright")
    base = name[len("bright"):] if bright else name
    base = {"yellow": "brown"}.get(base, base)
    if base in NAMES:
        return NAMES.index(base) + (8 if bright else 0)
    return "d"


class Screen(pyte.Screen):
    """pyte's screen, save that a bright colour (SGR 90-97, 100-107) is a
    colour of its own, as a terminal shows it, and not bold."""

    def select_graphic_rendition(self, *attrs, private=False):
        group = []
        values = list(attrs)
        while values:
            value = values.pop(0)
            if value in (38, 48) and values:
                count = 2 if values[0] == 5 else 4
                group += [value] + values[:count]
                values = values[count:]
            elif 90 <= value <= 97 or 100 <= value <= 107:
                if group:
                    super().select_graphic_rendition(*group)
                    group = []
                name = "bright" + NAMES[value % 10]
                self.cursor.attrs = self.cursor.attrs._replace(**{"fg" if value < 100 else "bg": name})
            else:
                group.append(value)
        if group or not attrs:
            super().select_graphic_rendition(*group)


class Run:
    def __init__(self, command, rows, folder):
        self.screen = Screen(COLS, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLS, 0, 0))
            os.chdir(folder)
            env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "NO_COLOR")}
            env.update(TERM="screen", LANG="C.UTF-8")
            os.execvpe(command[0], command, env)
        self.ended = False

    def read(self, timeout):
        """Feeds what comes within timeout seconds; False when nothing came."""
        if self.ended or not select.select([self.fd], [], [], timeout)[0]:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.ended = True
            return False
        self.stream.feed(data)
        return True

    def shows(self, text):
        return any(text in row for row in self.screen.display)

    def wait_for(self, text):
        deadline = time.monotonic() + TIMEOUT
        while not self.shows(text):
            if self.ended or time.monotonic() > deadline:
                sys.exit(f"screen_picture: '{text}' never came; the screen:\n" + "\n".join(self.screen.display))
            self.read(0.1)

    def settle(self):
        deadline = time.monotonic() + TIMEOUT
        while self.read(QUIET) and time.monotonic() < deadline:
            pass

    def type(self, keys):
        os.write(self.fd, keys.encode())

    def stop(self):
        if not self.ended:
            os.kill(self.pid, signal.SIGTERM)
            while self.read(1):
                pass
        os.waitpid(self.pid, 0)

    def cells(self):
        """Each cell as (character, fg, bg, flags)."""
        rows = []
        for r in range(self.screen.lines):
            line = self.screen.buffer[r]
            rows.append([])
            for c in range(self.screen.columns):
                cell = line[c]
                flags = "".join(f for f, on in (("b", cell.bold), ("k", getattr(cell, "blink", False)), ("r", cell.reverse)) if on)
                rows[-1].append((cell.data or " ", colour(cell.fg), colour(cell.bg), flags))
        return rows


def read_font(path):
    """The glyphs of an 8x16 PSF font (1 or 2) with a Unicode table: {character: rows}."""
    with gzip.open(path) as f:
        data = f.read()
    font = {}
    if data[:2] == b"\x36\x04" and data[2] & 2 and data[3] == 16:
        count = 512 if data[2] & 1 else 256
        table = struct.unpack(f"<{(len(data) - 4 - count * 16) // 2}H", data[4 + count * 16:])
        glyph, single = 0, True
        for code in table:
            if code == 0xFFFF:
                glyph, single = glyph + 1, True
            elif code == 0xFFFE:
                single = False
            elif single:
                font.setdefault(chr(code), data[4 + glyph * 16:4 + (glyph + 1) * 16])
        return font
    magic, _, size, flags, count, per_glyph, height, width = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572 or not flags & 1 or (width, height) != (8, 16):
        sys.exit(f"screen_picture: {path} is no 8x16 PSF font with a Unicode table")
    at = size + count * per_glyph
    for i in range(count):
        end = data.index(b"\xff", at)
        for char in data[at:end].split(b"\xfe")[0].decode("utf-8", "replace"):
            font.setdefault(char, data[size + i * per_glyph:size + i * per_glyph + 16])
        at = end + 1
    return font


def pixels(run, font):
    """The screen as rows of palette indices, 8x16 a cell."""
    cells = run.cells()
    cursor = run.screen.cursor
    out = []
    for r, row in enumerate(cells):
        lines = [bytearray() for _ in range(16)]
        for c, (char, fg, bg, flags) in enumerate(row):
            fg = DEFAULT_FG if fg == "d" else fg
            bg = DEFAULT_BG if bg == "d" else bg
            if "b" in flags and fg < 8:
                fg += 8
            if "r" in flags:
                fg, bg = bg, fg
            glyph = font.get(char, font.get("?"))
            at_cursor = not cursor.hidden and (cursor.y, cursor.x) == (r, c)
            for y in range(16):
                bits = glyph[y] | (0xFF if at_cursor and y >= 14 else 0)
                lines[y] += bytes(fg if bits & (0x80 >> x) else bg for x in range(8))
        out += lines
    return out


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 3, 0, 0, 0)
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    image = zlib.compress(b"".join(b"\0" + bytes(row) for row in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"IDAT", image) + chunk(b"IEND", b""))


def png_rows(path):
    """The palette indices of a PNG that png() wrote."""
    with open(path, "rb") as f:
        data = f.read()
    at, width, image = 8, 0, b""
    while at < len(data):
        (length,), kind = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width = struct.unpack(">I", body[:4])[0]
        elif kind == b"IDAT":
            image += body
        at += 12 + length
    raw = zlib.decompress(image)
    return [raw[i + 1:i + 1 + width] for i in range(0, len(raw), width + 1)]


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--dir", default=".")
    parser.add_argument("--step", action="append", default=[])
    parser.add_argument("--png")
    parser.add_argument("--check")
    parser.add_argument("--ignore-row", type=int, action="append", default=[])
    parser.add_argument("--text")
    parser.add_argument("--cells")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    run = Run(args.command, args.rows, args.dir)
    for step in args.step:
        kind, _, what = step.partition(":")
        if kind == "wait":
            run.wait_for(what)
        elif kind == "keys":
            run.settle()
            run.type(codecs.decode(what, "unicode_escape"))
        else:
            sys.exit(f"screen_picture: no step '{step}'")
    run.settle()
    cells = run.cells()
    drawn = pixels(run, read_font(FONT)) if args.png or args.check else None
    run.stop()

    if args.text:
        with open(args.text, "w", encoding="utf-8") as f:
            f.writelines("".join(cell[0] for cell in row) + "\n" for row in cells)
    if args.cells:
        with open(args.cells, "w") as f:
            for r, row in enumerate(cells):
                f.writelines(f"{r} {c} {fg}/{bg}/{flags}\n" for c, (_, fg, bg, flags) in enumerate(row))
    if args.png:
        with open(args.png, "wb") as f:
            f.write(png(drawn))
    if args.check:
        kept = png_rows(args.check)
        differ = [r // 16 for r in range(max(len(kept), len(drawn)))
                  if r // 16 not in args.ignore_row and (kept[r:r + 1] != [bytes(drawn[r])] if r < len(drawn) else True)]
        if differ:
            sys.exit(f"screen_picture: {args.check} differs from the screen in rows "
                     f"{sorted(set(differ))}: draw it again")


main()
