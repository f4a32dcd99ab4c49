# One line per user entry: prefixed key, line number (keeps equal keys in
# list order), report line.
{ l = report_line($0); printf "K%s\001%012d\001%s\n", key_of(l), NR, l }
