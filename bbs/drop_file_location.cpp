/*
 * Finds a drop file by its folder and the last part of its path, reads it whole into memory and
 * hands the bytes to read_drop_file. A missing name or an oversized file raises before anything is
 * parsed.
 */
#include "bbs/drop_file_location.h"

#include <memory>

#include "base/path_text.h"

namespace dg {
namespace {

// XTRN.DAT lists every door of the board, one a line; a few thousand fit.
constexpr std::size_t kLongestDropFile = 1 << 20;

std::string last_part(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DropFile load_drop_file(FileSystem& files, const std::string& path, DropFileKind kind) {
  const std::string folder = folder_of(path);
  const std::optional<std::string> name = files.find_any_case(folder, last_part(path));
  if (!name) throw RaisedError(error_number::kFileNotFound, 0, path);
  // A bare name such as door.sys has no folder to join, so the spelling found is used alone.
  const std::string found = path.find('/') == std::string::npos ? *name : path_in(folder, *name);
  const std::unique_ptr<File> file = files.open_for_reading(found);
  std::string bytes;
  char buffer[8192];
  while (const std::size_t got = file->read(buffer, sizeof buffer)) {
    bytes.append(buffer, got);
    // Tested after each piece, so a wrong path to a huge file stops at most one buffer past the
    // limit.
    if (bytes.size() > kLongestDropFile) throw RaisedError(error_number::kBadFileName, 0, found);
  }
  file->close();
  return read_drop_file(kind, bytes);
}

}  // namespace dg
