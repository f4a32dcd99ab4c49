# One line per user entry: its key and its report line. A stable sort on
# the key keeps equal keys in list order.
{ t = text_of($0); print key_of(t) "\t" report_line(t) }
