#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

namespace {

using NumberHash = std::size_t;

NumberHash hash_of(const std::string& number) { return std::hash<std::string_view>{}(number); }

// First pass: how often each number's hash occurs (counted up to 2). Only
// a hash per distinct number is held, not the numbers themselves.
std::unordered_map<NumberHash, std::uint8_t> count_hashes(CliList& list) {
  std::unordered_map<NumberHash, std::uint8_t> counts;
  list.scan([&](const PhoneRecord& record) {
    std::uint8_t& count = counts[hash_of(record.number)];
    if (count < 2) ++count;
    return true;
  });
  return counts;
}

// Second pass: the records whose hash occurred twice, grouped by number in
// the order of each number's first record. A hash shared by two different
// numbers gives two groups of one, which are dropped.
std::vector<std::vector<PhoneRecord>> group_candidates(CliList& list,
                                                       const std::unordered_map<NumberHash, std::uint8_t>& counts) {
  std::vector<std::vector<PhoneRecord>> groups;
  std::unordered_map<std::string, std::size_t> group_of_number;
  list.scan([&](const PhoneRecord& record) {
    auto count = counts.find(hash_of(record.number));
    if (count == counts.end() || count->second < 2) return true;
    auto [entry, is_new] = group_of_number.try_emplace(record.number, groups.size());
    if (is_new) groups.emplace_back();
    groups[entry->second].push_back(record);
    return true;
  });
  return groups;
}

}  // namespace

int run_dupes(const Invocation& invocation, CliEnvironment& environment) {
  CliList list(environment, invocation.list_path);
  auto groups = group_candidates(list, count_hashes(list));
  LineWriter output(environment.out);
  bool found = false;
  for (const auto& group : groups) {
    if (group.size() < 2) continue;
    found = true;
    for (const PhoneRecord& record : group) {
      append_tsv_line(output.pending(), record);
      output.line_done();
    }
  }
  output.flush();
  return found ? cli_status::kNo : cli_status::kYes;
}

}  // namespace dg
