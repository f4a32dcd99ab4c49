# The awk way: a key array of the board's list, then every user line whose
# key is missing, tagged with its key for a stable sort afterwards.
FNR == 1 { file++ }
{
  text = text_of($0)
  key = key_of(text)
  if (file == 1) { have[key] = 1; next }
  if (!(key in have)) print key "\t" report_line(text)
}
