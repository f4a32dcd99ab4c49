# One line per user entry: its key and its report line. A stable sort on
# the key keeps equal keys in list order.
{ l = report_line($0); print key_of(l) "\t" l }
