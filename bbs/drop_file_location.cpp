#include "bbs/drop_file_location.h"

#include <memory>

#include "base/path_text.h"

namespace dg {
namespace {

// Far past any drop file a BBS writes before its last field's line: a path
// that names something else (a log, a disk image) is refused, not read on.
constexpr std::size_t kLongestDropFile = std::size_t{16} << 20;

std::string last_part(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TooLargeForADropFile : public RaisedError {
 public:
  explicit TooLargeForADropFile(std::string path) : RaisedError(error_number::kBadFileName, 0, std::move(path)) {
    set_condition("Larger Than Any Drop File (16 MiB Before Its Last Field)");
  }
};

}  // namespace

DropFile load_drop_file(FileSystem& files, const std::string& path, DropFileKind kind) {
  const std::string folder = folder_of(path);
  const std::optional<std::string> name = files.find_any_case(folder, last_part(path));
  if (!name) throw RaisedError(error_number::kFileNotFound, 0, path);
  const std::string found = path.find('/') == std::string::npos ? *name : path_in(folder, *name);
  const std::unique_ptr<File> file = files.open_for_reading(found);
  DropFileReader reader(kind);
  std::size_t read = 0;
  char buffer[8192];
  while (const std::size_t got = file->read(buffer, sizeof buffer)) {
    if (!reader.take({buffer, got})) break;
    read += got;
    if (read > kLongestDropFile) throw TooLargeForADropFile(found);
  }
  file->close();
  return reader.finish();
}

}  // namespace dg
