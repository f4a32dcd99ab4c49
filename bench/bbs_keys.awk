# One line per board entry: its key, prefixed so that an empty key still joins.
{ print "K" key_of(report_line($0)) }
