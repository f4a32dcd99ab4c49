#!/usr/bin/env python3
"""The options' texts of README.md and docs/quendral.1, made from quendral --help.

    tests/option_texts.py QUENDRAL SOURCE_DIR          check: fail on any difference
    tests/option_texts.py QUENDRAL SOURCE_DIR --write  write the differences in

The program's option table is the one source: --help prints its usage
line and one line per option. From them this writes the manual page's
SYNOPSIS, the tag and first line (with a full stop) of each entry under OPTIONS (the lines
after them, an option's details, are left as they are; a missing entry is
added after the one before it in the table), and the README's table
between its two option-row markers.
"""
import re
import subprocess
import sys

README_START = "<!-- option rows: made from quendral --help by tests/option_texts.py --write -->"
README_END = "<!-- end of the option rows -->"


def read_help(quendral):
    out = subprocess.run([quendral, "--help"], check=True, capture_output=True, text=True).stdout
    lines = out.split("\n")
    usage = lines[0]
    rows = []
    for line in lines:
        match = re.fullmatch(r"  (?:-(\w), |    )--([\w-]+)(?: ([A-Z]+))?  +(\S.*)", line)
        if match:
            rows.append(dict(short=match[1], long=match[2], argument=match[3], text=match[4]))
    if not usage.startswith("usage: quendral ") or not rows:
        sys.exit(f"option_texts: {quendral} --help gave no usage line or no options")
    return usage, rows


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def man_synopsis(usage):
    lines = [".B quendral"]
    for word in re.findall(r"\[([^\]]+)\]", usage):
        parts = word.split(" ")
        if word.startswith("-") and len(parts) == 2:
            lines += [f".RB [ {roff(parts[0])}", f".IR {parts[1]} ]"]
        elif word.startswith("-"):
            lines.append(f".RB [ {roff(word)} ]")
        else:
            lines.append(".RI [ " + " ".join(f'"{p}"' if not p.isalpha() else p
                                              for p in re.split(r"(\.\.\. )", word) if p) + " ]")
    return lines + [".br", ".B quendral", '.BR \\-\\-help " | " \\-\\-version']


def man_tag(row):
    long = roff("--" + row["long"])
    argument = f' " \\fI{row["argument"]}\\fR"' if row["argument"] else ""
    if row["short"]:
        return f'.BR {roff("-" + row["short"])} ", " {long}{argument}'
    return f".BR {long}{argument}" if argument else f".B {long}"


def man_text(row):
    # A sentence of its own: the option's details go on after it.
    return roff(row["text"]) + "."


def entry_option(tag_line):
    match = re.search(r"\\-\\-([\w\\-]+)", tag_line)
    return match[1].replace("\\-", "-") if match else None


def update_man(text, usage, rows):
    lines = text.split("\n")
    start = lines.index(".SH SYNOPSIS") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(".SH "))
    lines[start:end] = man_synopsis(usage)

    start = lines.index(".SH OPTIONS") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(".SH "))
    section = lines[start:end]
    known = {row["long"]: row for row in rows}
    entries = {}  # long name -> index of its .TP line in section
    for i, line in enumerate(section):
        if line.startswith(".TP") and i + 1 < len(section):
            name = entry_option(section[i + 1])
            if name in known:
                entries[name] = i
            elif name is not None:
                sys.exit(f"option_texts: docs/quendral.1 describes --{name}, which --help lacks")
    for name, i in entries.items():
        section[i + 1] = man_tag(known[name])
        section[i + 2] = man_text(known[name])

    def entry_end(i):
        j = i + 1
        while j < len(section) and not section[j].startswith((".TP", ".PP")):
            j += 1
        return j

    for index, row in enumerate(rows):
        if row["long"] in entries:
            continue
        new = [".TP", man_tag(row), man_text(row)]
        before = [r["long"] for r in rows[:index] if r["long"] in entries]
        at = entry_end(entries[before[-1]]) if before else next(
            (i for i, line in enumerate(section) if line.startswith(".TP")), 0)
        section[at:at] = new
        entries = {n: (i + len(new) if i >= at else i) for n, i in entries.items()}
        entries[row["long"]] = at
    lines[start:end] = section
    return "\n".join(lines)


def readme_rows(rows):
    out = [README_START, "| Option | What it does |", "| --- | --- |"]
    for row in rows:
        names = (f"`-{row['short']}`, " if row["short"] else "") + f"`--{row['long']}"
        names += f" {row['argument']}`" if row["argument"] else "`"
        out.append(f"| {names} | {row['text'].replace('|', chr(92) + '|')} |")
    return out + [README_END]


def update_readme(text, rows):
    lines = text.split("\n")
    if README_START not in lines or README_END not in lines:
        sys.exit("option_texts: README.md has no option-row markers")
    start, end = lines.index(README_START), lines.index(README_END)
    lines[start:end + 1] = readme_rows(rows)
    return "\n".join(lines)


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["--write"]):
        sys.exit(__doc__)
    quendral, source = sys.argv[1], sys.argv[2]
    usage, rows = read_help(quendral)
    stale = []
    for name, update in (("README.md", lambda t: update_readme(t, rows)),
                         ("docs/quendral.1", lambda t: update_man(t, usage, rows))):
        path = f"{source}/{name}"
        with open(path, encoding="utf-8") as f:
            old = f.read()
        new = update(old)
        if new == old:
            continue
        if sys.argv[3:] == ["--write"]:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
            print(f"option_texts: wrote {name}")
        else:
            stale.append(name)
    if stale:
        sys.exit(f"option_texts: {' and '.join(stale)} differ from quendral --help; "
                 "cmake --build build --target option_texts writes them")


main()
