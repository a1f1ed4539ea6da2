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

// The lock file that guards path: beside it, its name's extension (if any)
// replaced by LCK, in lower case when the name is: DGLIST.DAT is guarded by
// DGLIST.LCK, nodes/dglist.dat by nodes/dglist.lck, LIST by LIST.LCK.
inline std::string lock_path_for(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name_begins = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  const bool has_extension = dot != std::string::npos && dot > name_begins;
  const std::string stem = has_extension ? path.substr(0, dot) : path;
  bool lower = false;
  for (std::size_t i = name_begins; i < path.size(); ++i) {
    if (path[i] >= 'a' && path[i] <= 'z') lower = true;
    if (path[i] >= 'A' && path[i] <= 'Z') {
      lower = false;
      break;
    }
  }
  return stem + (lower ? ".lck" : ".LCK");
}

}  // namespace dg
