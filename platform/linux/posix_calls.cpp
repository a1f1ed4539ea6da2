/*
 * Looks up a folder's entries by name with ASCII case ignored, keeping each match as spelled on
 * disk.
 */
#include "platform/linux/posix_calls.h"

#include <dirent.h>

namespace dg {

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  // Folds A to Z only, whatever the locale; other bytes must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string> names_in_directory_matching(const std::string& directory, std::string_view name) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  // An unreadable folder gives the same empty list as no match.
  if (entries == nullptr) return names;
  while (const dirent* entry = ::readdir(entries)) {
    if (same_name_ignoring_case(entry->d_name, name)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  // Matches stand in readdir's order, which is not sorted.
  return names;
}

}  // namespace dg
