/*
 * Names become paths in stages: blanks and backslashes are normalised, the dot rule is applied to
 * the last component, then each component is looked up on disk, first as spelled and then without
 * regard to case. ResolvePath chains ExactPath into ResolveGivenPath, which also serves alone for
 * paths whose blanks and backslashes must stay. Nothing is remembered between calls.
 */
#include "tables/filenames.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace quendral {

namespace {

std::string Normalised(std::string_view name) {
  size_t start = name.find_first_not_of(' ');
  std::string path(start == std::string_view::npos ? "" : name.substr(start));
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

std::string_view LastComponent(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as existing under its
  // own name.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` but for letter case.
std::string CaseMatch(const std::string& dir, const std::string& component) {
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  // A directory that cannot be opened is treated like one without a match: the component comes
  // back as typed.
  if (!handle) return component;
  std::string found = component;
  while (dirent* entry = readdir(handle)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(handle);
  return found;
}

}  // namespace

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string path = Normalised(name);
  // A dot in a directory name does not count: "A.B/LIST" with ".DBF" becomes "A.B/LIST.DBF".
  if (LastComponent(path).find('.') == std::string_view::npos) path += extension;
  return path;
}

bool HasExtension(std::string_view name) {
  return LastComponent(Normalised(name)).find('.') != std::string_view::npos;
}

std::string ExactPath(std::string_view name) {
  std::string path = Normalised(name);
  std::string_view last = LastComponent(path);
  // "NAME." becomes "NAME", while "." and ".." keep their dots because they name directories.
  if (last.size() > 1 && last.back() == '.' && last != "..") path.pop_back();
  return path;
}

std::string ResolvePath(std::string_view name) { return ResolveGivenPath(ExactPath(name)); }

std::string ResolveGivenPath(std::string_view given) {
  std::string path(given);
  if (path.empty() || Exists(path)) return path;

  std::string resolved = path.front() == '/' ? "/" : "";
  size_t start = path.front() == '/' ? 1 : 0;
  // start may equal the size after a trailing slash; the component is then empty and the slash
  // stays in the result.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string component =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty()) {
      std::string candidate = resolved + component;
      if (!Exists(candidate)) candidate = resolved + CaseMatch(resolved, component);
      resolved = candidate;
    }
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

bool FILE_(std::string_view name) { return IsOrdinaryFile(ResolvePath(name)); }

bool IsOrdinaryFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace quendral
