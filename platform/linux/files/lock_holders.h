#pragma once
// Who holds a lock on a file, as /proc/locks tells it: the processes whose
// locks (flock or POSIX, granted, not waiting) are on the file of that
// device and inode.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dg {

// The process ids in locks_text (the text of /proc/locks) holding a lock
// on the file with device (st_dev) and inode, each once, in their order.
std::vector<long> lock_holder_pids(std::string_view locks_text, std::uint64_t device, std::uint64_t inode);

}  // namespace dg
