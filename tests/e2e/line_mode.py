"""Whole runs on a terminal that cannot address the cursor, and with the
report on the terminal itself (-o -).

Runs the program on a pseudo-terminal of 80x25 that this script reads
itself, the terminal's modes as a shell leaves them (its own echo and line
editing on), with TERM=dumb, with TERM unset, and with TERM naming a
terminfo entry without cursor addressing (TERM=nocup, from the TERMINFO
folder given), and with TERM=vt52 (cursor addressing, but not ANSI). Each
run must talk in plain lines: the form's labels as the prompts, each
phase's message on a line of its own, the questions with "(Y/N)" answered
by a line, the summary at the end; and not one escape byte. With -o - on
an ANSI terminal the report goes to the terminal: the names are asked for
with the prompts all the same, and a list's escape sequences come out as
text, never as commands.

    python3 line_mode.py <quendral> <work-dir> <terminfo-dir>

The work directory must hold ALLFILES.TXT and MYFILES.TXT.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

BANNER = "BBS List File Compare Utility -- Tessarvonik Software"
BBS_PROMPT = "BBS System's ALLFILE filename: "
MY_PROMPT = "Your files filename: "
QUESTION = "Unable to access file(s) -- Try again? (Y/N)"
PHASES = [
    "Creating databases.",
    "Importing into BBS ALLFILE database.",
    "Importing into your ALLFILE database.",
    "Processing BBS file list.",
    "Processing YOUR file list.",
    "Building index for BBS master list.",
    "Building index for YOUR master list.",
    "Creating QUENDRAL.TXT file.",
]
FAREWELL = "Thank you for using QUENDRAL!"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


class Run:
    """The program on a pty; `output` is every byte it (and the echo) sent."""

    def __init__(self, quendral, work, env, args=()):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            os.execve(quendral, [quendral, *args], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def text(self):
        return self.output.decode("utf-8", "replace").replace("\r\n", "\n")

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 4096)
        except OSError:  # the program has ended and closed its side
            return False
        self.output += chunk
        return bool(chunk)

    def wait_for(self, what, timeout=20):
        """Reads until the output ends with `what` (a prompt waits there)."""
        deadline = time.monotonic() + timeout
        while not self.text().endswith(what):
            if time.monotonic() > deadline or not self.read(deadline - time.monotonic()):
                raise TimeoutError("no %r at the end of:\n%s" % (what, self.text()))

    def type(self, line):
        os.write(self.fd, line.encode() + b"\r")

    def end(self):
        """Reads to the end; the exit status."""
        while self.read(20):
            pass
        _, status = os.waitpid(self.pid, 0)
        return os.WEXITSTATUS(status) if os.WIFEXITED(status) else -status


def environment(term, terminfo):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": os.environ.get("HOME", "/")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    if term is not None:
        env["TERM"] = term
    if term == "nocup":
        env["TERMINFO"] = terminfo
    return env


def check_no_escape(run, name):
    if b"\x1b" in run.output:
        at = run.output.index(b"\x1b")
        fail("%s: an escape byte at %d: %r" % (name, at, run.output[max(0, at - 40) : at + 40]))


def type_names(run, name, bbs, mine):
    """Types the two names at their prompts; False (the run stopped, the
    failure said) when a prompt does not come."""
    try:
        run.wait_for(BBS_PROMPT)
        run.type(bbs)
        run.wait_for(MY_PROMPT)
        run.type(mine)
    except TimeoutError as error:
        os.kill(run.pid, signal.SIGKILL)
        run.end()
        fail("%s: %s" % (name, error))
        return False
    return True


def whole_run(quendral, work, terminfo, term):
    name = "TERM=%s" % term if term is not None else "TERM unset"
    report = os.path.join(work, "QUENDRAL.TXT")
    if os.path.exists(report):
        os.remove(report)
    run = Run(quendral, work, environment(term, terminfo))
    if not type_names(run, name, "allfiles.txt", "myfiles.txt"):
        return
    status = run.end()
    if status != 0:
        fail("%s: exit status %d" % (name, status))
    wanted = "\n".join(
        [BANNER, BBS_PROMPT + "allfiles.txt", MY_PROMPT + "myfiles.txt"]
        + PHASES
        # The summary is written before the report is put in place, so
        # that a line that cannot be written fails the run with the old
        # report kept; the farewell follows.
        + ["14 of 1856 lines of your list reported in %s" % report, FAREWELL, ""]
    )
    if run.text() != wanted:
        fail("%s: the lines differ; got:\n%s\nwanted:\n%s" % (name, run.text(), wanted))
    check_no_escape(run, name)
    with open(report, "rb") as f:
        heading = f.read(300)
    if b" Listing of files in MYFILES.TXT that are not included in ALLFILES.TXT" not in heading:
        fail("%s: the report names other files: %r" % (name, heading))


def missing_name(quendral, work, terminfo):
    """A name not found: named, asked about; an answer that is neither Y nor
    N asks again; Y gives the prompts again, N ends the run (status 0)."""
    name = "TERM=dumb, a missing name"
    run = Run(quendral, work, environment("dumb", terminfo))
    try:
        run.wait_for(BBS_PROMPT)
        run.type("nope")
        run.wait_for(MY_PROMPT)
        run.type("myfiles.txt")
        run.wait_for(QUESTION + "\n")
        run.type("maybe")
        run.wait_for("maybe\n" + QUESTION + "\n")
        run.type("y")
        run.wait_for(BBS_PROMPT)
        run.type("allfiles.txt")
        run.wait_for(MY_PROMPT)
        run.type("missing")
        run.wait_for(QUESTION + "\n")
        run.type("n")
    except TimeoutError as error:
        os.kill(run.pid, signal.SIGKILL)
        run.end()
        fail("%s: %s" % (name, error))
        return
    status = run.end()
    if status != 0:
        fail("%s: exit status %d after N" % (name, status))
    wanted = "\n".join(
        [
            BANNER,
            BBS_PROMPT + "nope",
            MY_PROMPT + "myfiles.txt",
            "Unable to access file(s): NOPE",
            QUESTION,
            "maybe",
            QUESTION,
            "y",
            BBS_PROMPT + "allfiles.txt",
            MY_PROMPT + "missing",
            "Unable to access file(s): MISSING",
            QUESTION,
            "n",
            "",
        ]
    )
    if run.text() != wanted:
        fail("%s: the lines differ; got:\n%s\nwanted:\n%s" % (name, run.text(), wanted))
    check_no_escape(run, name)
    if os.path.exists(os.path.join(work, "TEMP1.DBF")):
        fail("%s: work files written" % name)


def report_on_terminal(quendral, work, terminfo):
    """-o - on an ANSI terminal: the prompts come, the run ends with status
    0, and the line of the list that sets the window's title is in the
    report as text."""
    name = "-o - on the terminal"
    with open(os.path.join(work, "TITLE.TXT"), "wb") as f:
        f.write(b"TITLE.ZIP  \x1b]0;taken over\x07 sets the title\r\n")
    run = Run(quendral, work, environment("xterm", terminfo), ["-o", "-"])
    if not type_names(run, name, "allfiles.txt", "title.txt"):
        return
    status = run.end()
    if status != 0:
        fail("%s: exit status %d" % (name, status))
    if "TITLE.ZIP  \\e]0;taken over\\x07 sets the title" not in run.text():
        fail("%s: the report line is not shown as text:\n%s" % (name, run.text()))
    check_no_escape(run, name)
    if os.path.exists(os.path.join(work, "QUENDRAL.TXT")):
        fail("%s: QUENDRAL.TXT written" % name)


def main():
    quendral, work, terminfo = sys.argv[1:4]
    for term in ("dumb", None, "nocup", "vt52"):
        whole_run(quendral, work, terminfo, term)
    missing_name(quendral, work, terminfo)
    report = os.path.join(work, "QUENDRAL.TXT")
    if os.path.exists(report):
        os.remove(report)
    report_on_terminal(quendral, work, terminfo)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
