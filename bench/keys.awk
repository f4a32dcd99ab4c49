# Emits, for every line of a list file, the comparison key and the report
# line as QUENDRAL builds them: the first 70 bytes of the line, leading
# white space removed when it began with a blank, padded to 70; the key is
# that text up to its first blank or dot, upper case, cut to 12.
# Run with RS="\r\n" under LC_ALL=C.
function report_line(line) {
  line = substr(line, 1, 70)
  if (substr(line, 1, 1) == " ") sub(/^[ \t\r\n]+/, "", line)
  return sprintf("%-70s", line)
}
function key_of(line,    cut) {
  cut = match(line, /[ .]/)
  if (cut) line = substr(line, 1, cut - 1)
  return toupper(substr(line, 1, 12))
}
