#pragma once
// The copies a killed rewrite leaves: a rewrite's new file, put in place by
// renaming, has the name "." NAME "." 16 hexadecimal digits ".tmp" beside
// NAME for a moment (posix_file_system.cpp); a writer killed then leaves a
// whole copy of the list there. The next writer, holding the file's
// exclusive lock, removes them.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace dg {

// Whether name is such a name for the file whose name is base.
bool is_rewrite_name(std::string_view name, std::string_view base);

// Removes each such file beside path that is a regular file of one name,
// owned by owner or by this user, and last changed before since (so
// before the lock now held was taken). Anything else of that name is
// left as it stands; failures are passed over (the next writer tries).
void remove_leftover_rewrites(const std::string& path, uid_t owner, const timespec& since);

}  // namespace dg
