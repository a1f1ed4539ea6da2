#pragma once
// Small pieces of POSIX shared by the Linux adapters.
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

// The one place where a call interrupted by a signal is made again: runs
// call until it answers something other than -1 with errno EINTR.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// The entries of directory whose names equal name in any letter case, in
// the order the directory lists them; none when it cannot be read.
std::vector<std::string> names_in_directory_matching(const std::string& directory, std::string_view name);

}  // namespace dg
