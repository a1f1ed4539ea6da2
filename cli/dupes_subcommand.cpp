#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/cli_list.h"
#include "cli/cli_text.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

namespace {

using NumberHash = std::size_t;

NumberHash hash_of(std::string_view number) { return std::hash<std::string_view>{}(number); }

// First pass: the hashes that occur more than once, sorted. Only a hash
// per record is held, never the records or their numbers.
std::vector<NumberHash> repeated_hashes(CliList& list) {
  std::vector<NumberHash> hashes;
  list.scan_views([&](const RecordView& record) {
    hashes.push_back(hash_of(record.number));
    return true;
  });
  std::sort(hashes.begin(), hashes.end());
  std::vector<NumberHash> repeated;
  for (std::size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i] == hashes[i - 1] && (repeated.empty() || repeated.back() != hashes[i])) {
      repeated.push_back(hashes[i]);
    }
  }
  return repeated;
}

// Second pass: the records whose hash is repeated, grouped by number in
// the order of each number's first record. Two different numbers that
// share a hash give two groups of one, which are dropped.
std::vector<std::vector<PhoneRecord>> candidate_groups(CliList& list, const std::vector<NumberHash>& repeated) {
  std::vector<std::vector<PhoneRecord>> groups;
  std::unordered_map<std::string, std::size_t> group_of_number;
  list.scan_views([&](const RecordView& record) {
    if (!std::binary_search(repeated.begin(), repeated.end(), hash_of(record.number))) return true;
    auto [entry, is_new] = group_of_number.try_emplace(std::string(record.number), groups.size());
    if (is_new) groups.emplace_back();
    groups[entry->second].push_back(record.copy());
    return true;
  });
  return groups;
}

}  // namespace

int run_dupes(const Invocation& invocation, CliEnvironment& environment) {
  CliList list(environment, invocation.list_path);
  auto groups = candidate_groups(list, repeated_hashes(list));
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  RecordOutput output(environment.out, format, cli_text(invocation, environment).out);
  if (format == RecordFormat::kCsv) output.header();
  bool found = false;
  for (const auto& group : groups) {
    if (group.size() < 2) continue;
    found = true;
    for (const PhoneRecord& record : group) output.write(record);
  }
  output.flush();
  return found ? cli_status::kNo : cli_status::kYes;
}

}  // namespace dg
