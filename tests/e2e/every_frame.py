"""Every frame the program sends, as a terminal shows it.

Runs the program on a pseudo-terminal of 80x25 that this script reads
itself, feeds every byte into a terminal emulator (pyte) and judges the
screen at each frame's end, so that a frame that lives for a few
milliseconds counts as much as one that stays:

- every phase message is on the screen at some point before the next
  replaces it (the bytes are fed to the emulator in pieces that end at
  each cursor move, so that a message is seen even when the frame after it
  comes in the same read), in the order the run shows them;
- every frame of a key pass shows as many filled bar cells as its number
  gives, and the last frame of each pass shows 100 and the full bar (the
  frames of a pass show the cursor, so each ends with the sequence that
  shows it: that is where a frame is judged, never in the middle of one);
- no frame of the phases shows the cursor on a box's frame;
- insert mode shows a bar cursor, and the terminal's own shape comes back;
- the farewell's cursor is hidden or inside its box, never on a frame;
- after the end the farewell still stands, moved up only by the rows of
  the summary line printed below it, and the cursor waits at the start of
  the last row.

    python3 every_frame.py <quendral> <work-dir>

The work directory must hold BIG1.TXT and BIG2.TXT.
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

import pyte

ROWS, COLS = 25, 80
BANNER = " BBS List File Compare Utility -- Tessarvonik Software "
FAREWELL = " Thank you for using QUENDRAL! "
FULL, EMPTY = "\u2588", "\u2591"
BOX_LINES = "\u2554\u2557\u255a\u255d\u2550\u2551"
INSERT_KEY = b"\x1b[2~"
BAR_CURSOR = b"\x1b[6 q"
OWN_CURSOR = b"\x1b[0 q"
# A frame in which the cursor is shown ends with the sequence that shows
# it, perhaps followed by a cursor shape; it is drawn hidden.
FRAME_END = re.compile(rb"\x1b\[\?25h(?:\x1b\[[0-6] q)?")
TIMEOUT = 60  # seconds that one wait for a screen may take
# The phases' messages, in their order, and the rows they stand on.
PHASES = [
    (7, " Creating databases. "),
    (7, " Importing into BBS ALLFILE database.  "),
    (7, " Importing into your ALLFILE database. "),
    (15, " Processing BBS file list. "),
    (15, " Processing YOUR file list. "),
    (7, " Building index for BBS master list.  "),
    (7, " Building index for YOUR master list. "),
    (15, " Creating QUENDRAL.TXT file. "),
]
MOVE = re.compile(rb"\x1b\[\d+;\d+H")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def start(program, work):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.chdir(work)
        env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "NO_COLOR")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execve(program, [program], env)
    return pid, fd


class Terminal:
    def __init__(self, fd):
        self.fd = fd
        self.screen = pyte.Screen(COLS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""  # every byte received
        self.unfed = b""  # received, not yet given to the emulator
        self.ended = False
        self.phases_seen = []  # the PHASES messages, as they first came on the screen

    def feed(self, data):
        """Gives `data` to the emulator in pieces that end at each cursor
        move, and looks for the phase messages after each."""
        start = 0
        for move in MOVE.finditer(data):
            self.stream.feed(data[start : move.start()])
            start = move.start()
            self.watch()
        self.stream.feed(data[start:])
        self.watch()

    def watch(self):
        for row in {r for r, _ in PHASES}:
            line = "".join(self.screen.buffer[row][x].data for x in range(COLS))
            for phase_row, message in PHASES:
                if phase_row == row and message in line and message not in self.phases_seen:
                    self.phases_seen.append(message)

    def row(self, r):
        return self.screen.display[r]

    def pending(self, timeout):
        return bool(select.select([self.fd], [], [], timeout)[0])

    def read(self, timeout, on_frame):
        """Reads what came within `timeout` and calls on_frame at the end of
        every frame that shows the cursor. A frame in progress is never
        judged: the emulator is held back at the last frame end until more
        bytes come or none are waiting."""
        if not self.pending(timeout):
            return
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the program's side is closed
            data = b""
        if not data:
            self.feed(self.unfed)
            self.unfed = b""
            self.ended = True
            return
        self.raw += data
        self.unfed += data
        start = 0
        for end in FRAME_END.finditer(self.unfed):
            self.feed(self.unfed[start : end.end()])
            start = end.end()
            on_frame(self)
        self.unfed = self.unfed[start:]
        if not self.pending(0):
            self.feed(self.unfed)
            self.unfed = b""

    def wait(self, what, predicate, on_frame=lambda t: None):
        deadline = time.monotonic() + TIMEOUT
        while not predicate(self):
            if self.ended or time.monotonic() > deadline:
                raise SystemExit("FAIL: no %s; screen:\n%s" % (what, "\n".join(self.screen.display)))
            self.read(0.05, on_frame)


class FrameJudge:
    """Judges every frame of the phases: the cursor they show stands on no
    box's frame, and a key pass's bar agrees with its number."""

    def __init__(self):
        self.last = {}  # message -> the last percentage shown
        self.seen = []  # the percentages of the key pass frames judged
        self.frames = 0

    def __call__(self, term):
        self.frames += 1
        cursor = term.screen.cursor
        under = term.screen.buffer[cursor.y][cursor.x].data
        if under in BOX_LINES:
            fail("cursor on a frame at row %d col %d:\n%s"
                 % (cursor.y, cursor.x, "\n".join(term.screen.display)))
        found = re.search(r"\u2551( Processing \w+ file list\. )\u2551", term.row(15))
        if "Percent Complete" not in term.row(4) or not found:
            return
        message = found.group(1)
        bar = term.row(5)
        number = term.row(4)[27:31].strip()
        percent = int(number) if number else 0
        filled = len(bar) - len(bar.lstrip(FULL))
        if bar.strip(FULL + EMPTY) or filled != 4 * percent // 5:
            fail("%s: %d filled cells with %r" % (message, filled, number))
        self.last[message] = percent
        self.seen.append(percent)


def main():
    program, work = sys.argv[1], sys.argv[2]
    pid, fd = start(program, work)
    term = Terminal(fd)
    try:
        term.wait("form", lambda t: "Your files filename:" in t.row(7))

        os.write(fd, INSERT_KEY)
        term.wait("bar cursor", lambda t: BAR_CURSOR in t.raw)
        os.write(fd, INSERT_KEY)
        term.wait("own cursor shape", lambda t: OWN_CURSOR in t.raw[t.raw.index(BAR_CURSOR) :])

        judge = FrameJudge()
        os.write(fd, b"BIG1.TXT\rBIG2.TXT\r")
        term.wait("farewell", lambda t: FAREWELL in t.row(12), judge)
        for message in (" Processing BBS file list. ", " Processing YOUR file list. "):
            shown = judge.last.get(message)
            if shown != 100:
                fail("%r ended at %s Percent Complete, not 100" % (message, shown))
        wanted = [message for _, message in PHASES]
        if term.phases_seen != wanted:
            fail("the phase messages on the screen were %r, not %r" % (term.phases_seen, wanted))
        print("frames judged: %d; of the key passes %d, showing %s"
              % (judge.frames, len(judge.seen), judge.seen))

        while term.pending(0.05):
            term.read(0, lambda t: None)
        cursor = term.screen.cursor
        in_box = cursor.y == 12 and 24 <= cursor.x <= 54
        if not cursor.hidden and not in_box:
            fail("farewell: cursor shown at row %d col %d" % (cursor.y, cursor.x))

        os.write(fd, b"x")  # ends the farewell's wait
        while not term.ended:
            term.read(1, lambda t: None)
        _, status = os.waitpid(pid, 0)
        pid = 0
        if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
            fail("exit status %r" % status)
        # The summary line comes below the farewell, which moves up as many
        # rows as the line takes (the folder's name may make it wrap).
        farewell_row = next((r for r in range(25) if FAREWELL in term.row(r)), None)
        shift = 12 - farewell_row if farewell_row is not None else -1
        if not 1 <= shift <= 3 or BANNER not in term.row(2 - shift):
            fail("the farewell moved after the end:\n" + "\n".join(term.screen.display))
            return 1
        summary = "".join(term.row(r) for r in range(24 - shift, 24)).rstrip()
        if not re.fullmatch(r"\d+ of \d+ lines of your list reported in /.*/QUENDRAL\.TXT", summary):
            fail("no summary line below the farewell: %r" % summary)
        if term.row(23 - shift) != EMPTY * COLS:
            fail("the farewell's last row no longer the background: %r" % term.row(23 - shift))
        if term.row(24).strip():
            fail("the last row not emptied for the prompt: %r" % term.row(24))
        cursor = term.screen.cursor
        if (cursor.y, cursor.x, cursor.hidden) != (24, 0, False):
            fail("after the end the cursor is at row %d col %d, hidden %s"
                 % (cursor.y, cursor.x, cursor.hidden))
    finally:
        if pid:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
