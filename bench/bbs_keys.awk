# One line per board entry: its key.
{ print key_of(text_of($0)) }
