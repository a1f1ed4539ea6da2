#pragma once
// Paths as text: the folder a path names its file in, and a name joined to
// a folder. Nothing here asks the file system.
#include <string>

namespace dg {

// "nodes/DGLIST.DAT" is in "nodes", "/DGLIST.DAT" in "/", "DGLIST.DAT" in ".".
inline std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// name in folder; in "." (or no folder) the name alone.
inline std::string path_in(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace dg
