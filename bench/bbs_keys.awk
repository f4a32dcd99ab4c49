# One line per board entry: its key.
{ print key_of(report_line($0)) }
