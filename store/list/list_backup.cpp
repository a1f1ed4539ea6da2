/*
 * Copies the old list chunk by chunk into a file that has no name yet, and names it as the backup
 * only once the bytes are written and synced.
 */
#include "store/list/list_backup.h"

#include <array>
#include <optional>

#include "base/path_text.h"

namespace dg {

void keep_list_backup(FileSystem& files, const std::string& list_path, File& old_list) {
  const std::string folder = folder_of(list_path);
  const std::string name = files.find_any_case(folder, kBackupFileName).value_or(kBackupFileName);
  const std::string backup_path = path_in(folder, name);
  const std::unique_ptr<File> out = files.create_unnamed(backup_path);
  if (const std::optional<FileAccess> access = old_list.access()) out->set_access(*access);
  std::array<char, 65536> buffer{};
  std::uint64_t offset = 0;
  // Short reads do no harm, since offset grows by what came; a read of zero bytes ends the copy,
  // at once for an empty list.
  while (const std::size_t got = old_list.read_at(offset, buffer.data(), buffer.size())) {
    out->write(buffer.data(), got);
    offset += got;
  }
  out->sync();
  out->put_in_place(backup_path);
  out->close();
}

}  // namespace dg
