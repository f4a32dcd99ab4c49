// Runs the entry rule over lines given on standard input, one per LF, each
// as the program's record holds it (the caller cuts and pads them). A list
// of several names a line, or with sections of a library's members, is
// first rewritten as the program imports it (NameLines).
//
//     entry_flags            prints 1 or 0 per line, then an LF
//     entry_flags --names    prints each line's name, or an empty line
//     entry_flags --entries  prints the name of each entry, one a line
//     entry_flags ROUNDS     runs the rule over all the lines ROUNDS times
//                            and prints the nanoseconds per line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/entryrule.h"

namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // NameLines ends the lines it splits off with CR LF, as a list might.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void PrintFlags(const quendral::EntryLayout& layout, const std::vector<std::string_view>& lines) {
  std::string flags;
  flags.reserve(lines.size() + 1);
  for (std::string_view line : lines) flags += layout.Name(line).empty() ? '0' : '1';
  flags += '\n';
  std::fwrite(flags.data(), 1, flags.size(), stdout);
}

void PrintNames(const quendral::EntryLayout& layout, const std::vector<std::string_view>& lines) {
  std::string names;
  for (std::string_view line : lines) {
    names += layout.Name(line);
    names += '\n';
  }
  std::fwrite(names.data(), 1, names.size(), stdout);
}

void PrintTime(const quendral::EntryLayout& layout, const std::vector<std::string_view>& lines,
               long rounds) {
  size_t entries = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long round = 0; round < rounds; ++round)
    for (std::string_view line : lines) entries += layout.Name(line).empty() ? 0 : 1;
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  const double calls = static_cast<double>(lines.size()) * static_cast<double>(rounds);
  // The count is printed so that the calls cannot be left out.
  std::printf("%.2f ns per line (%zu entries)\n", took.count() / calls, entries);
}

}  // namespace

void PrintEntries(const quendral::EntryLayout& layout, const std::vector<std::string_view>& lines) {
  std::string names;
  for (std::string_view line : lines) {
    const std::string_view name = layout.Name(line);
    if (name.empty()) continue;
    names += name;
    names += '\n';
  }
  std::fwrite(names.data(), 1, names.size(), stdout);
}

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const quendral::EntryLayout layout = quendral::EntryLayout::Read(
      std::string_view(text).substr(0, quendral::EntryRule::kHeadBytes));
  if (layout.ReadByNameLines()) {
    quendral::NameLines name_lines(layout);
    std::string rewritten;
    name_lines.Take(text, rewritten);
    name_lines.Finish(rewritten);
    text = std::move(rewritten);
  }
  const std::vector<std::string_view> lines = SplitLines(text);
  if (argc > 1 && std::string_view(argv[1]) == "--entries") {
    PrintEntries(layout, lines);
  } else if (argc > 1 && std::string_view(argv[1]) == "--names") {
    PrintNames(layout, lines);
  } else if (argc > 1) {
    const long rounds = std::strtol(argv[1], nullptr, 10);
    if (rounds < 1 || lines.empty()) return 2;
    PrintTime(layout, lines, rounds);
  } else {
    PrintFlags(layout, lines);
  }
  return 0;
}
