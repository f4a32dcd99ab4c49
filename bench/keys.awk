# The comparison key and the report line of a list line as QUENDRAL builds
# them: the first 70 bytes, leading white space removed when the line began
# with a blank, padded to 70; the key is that text up to its first blank or
# dot, upper case, cut to 12. Run under LC_ALL=C on lists with CR LF line
# ends; the CR is taken off here (cheaper than a regular expression for RS).
# The key is prefixed with "K" so that an empty key still joins; the fields
# are separated by a tab (the generated lists hold none).
function text_of(line) {
  line = substr(line, 1, 70)
  sub(/\r$/, "", line)
  if (substr(line, 1, 1) == " ") sub(/^[ \t\r\n]+/, "", line)
  return line
}
# The padding is left to the lines that are printed: a key is the same
# with or without it.
function report_line(line) { return sprintf("%-70s", line) }
function key_of(line,    cut) {
  cut = match(line, /[ .]/)
  if (cut) line = substr(line, 1, cut - 1)
  return "K" toupper(substr(line, 1, 12))
}
