#pragma once
// The parts of records kept in a DGLIST.BAD, read back by its entries'
// header lines ("-- part of a record cut from NAME ... of SIZE bytes: N
// bytes from offset AT --" CR LF, N bytes, CR LF). Text before the first
// header (an older side file's bytes) comes first, as it stands.
#include <cstdlib>
#include <string>
#include <vector>

namespace dg::testing {

inline std::vector<std::string> side_file_parts(const std::string& side) {
  std::vector<std::string> parts;
  const std::string header = "-- part of a record cut from ";
  std::size_t at = side.find(header);
  if (at != 0) parts.push_back(side.substr(0, at));
  while (at != std::string::npos) {
    const std::size_t line_end = side.find("\r\n", at);
    const std::size_t colon = side.rfind(": ", line_end);
    const std::size_t length = std::strtoul(side.c_str() + colon + 2, nullptr, 10);
    parts.push_back(side.substr(line_end + 2, length));
    at = line_end + 2 + length + 2;
    if (at >= side.size()) break;
    if (side.compare(at, header.size(), header) != 0) {
      parts.push_back("(no header at " + std::to_string(at) + ")");
      break;
    }
  }
  return parts;
}

// The one part a side file holds, or a text saying it holds another count.
inline std::string only_part(const std::string& side) {
  const std::vector<std::string> parts = side_file_parts(side);
  return parts.size() == 1 ? parts.front() : "(" + std::to_string(parts.size()) + " parts)";
}

}  // namespace dg::testing
