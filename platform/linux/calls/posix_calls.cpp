#include "platform/linux/calls/posix_calls.h"

#include <dirent.h>

#include "base/ascii_case.h"

namespace dg {

std::vector<std::string> names_in_directory_matching(const std::string& directory, std::string_view name) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return names;
  while (const dirent* entry = ::readdir(entries)) {
    if (same_ignoring_ascii_case(entry->d_name, name)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  return names;
}

}  // namespace dg
