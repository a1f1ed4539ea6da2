/*
 * Compares the device and inode field of each granted lock in the text with the wanted file's, and
 * collects the process ids. Lines and fields are views into locks_text, so it must outlive the
 * loop.
 */
#include "platform/linux/files/lock_holders.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace dg {

namespace {

// "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF": the fields after the
// number; a waiting lock's line has "->" before its type.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find(' '), line.size());
    fields.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return fields;
}

}  // namespace

std::vector<long> lock_holder_pids(std::string_view locks_text, std::uint64_t device, std::uint64_t inode) {
  char wanted[64];
  // Device numbers in hexadecimal and the inode in decimal, as the kernel prints them: major 8,
  // minor 1 and inode 1234 give "08:01:1234".
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(device), ::minor(device),
                static_cast<unsigned long long>(inode));
  std::vector<long> pids;
  while (!locks_text.empty()) {
    const std::size_t end = std::min(locks_text.find('\n'), locks_text.size());
    const std::vector<std::string_view> fields = fields_of(locks_text.substr(0, end));
    // For a last line without a newline, end is the whole size, and the min keeps end + 1 from
    // passing it.
    locks_text.remove_prefix(std::min(end + 1, locks_text.size()));
    // number, class, mode, type, pid, device:inode, ...
    if (fields.size() < 6 || fields[1] == "->") continue;
    if (fields[5] != wanted) continue;
    const long pid = std::strtol(std::string(fields[4]).c_str(), nullptr, 10);
    // Text that is no number parses to 0 and is dropped, as is the -1 shown for an open file
    // description lock, which belongs to no single process.
    if (pid > 0 && std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
  }
  return pids;
}

}  // namespace dg
