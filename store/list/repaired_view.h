#pragma once
// The list as the repair of its end would leave it, for a reader that runs
// before the append that repairs it (the duplicate scan of an Add, which
// may end in no append at all, and then nothing may change): the list's own
// bytes up to where its last whole record ends, then the last record with
// its line end added when that is all it lacked, then nothing. Only bytes
// that no writer changes are read from the list, so the view is always a
// list of whole records: a writer may cut and append only after them.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "store/list/record_writer.h"

namespace dg {

// list: the list opened for reading; repair: what end_repair_due found.
// read, read_at and size see the repaired list; every other call goes to
// list (opened for reading, it refuses writes).
std::unique_ptr<File> repaired_view(std::unique_ptr<File> list, const EndRepair& repair);

}  // namespace dg
