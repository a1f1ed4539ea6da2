#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/number_fingerprints.h"
#include "cli/subcommands.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"

namespace dg {

namespace {

// First pass: a fingerprint of each record's number, never the records or
// their numbers themselves.
RepeatedFingerprints repeated_fingerprints(CliList& list) {
  std::vector<std::uint32_t> fingerprints;
  list.scan_views([&](const RecordView& record) {
    fingerprints.push_back(number_fingerprint(record.number));
    return true;
  });
  return RepeatedFingerprints(fingerprints);
}

// Second pass: the records whose fingerprint is repeated, grouped by number
// in the order of each number's first record. Two different numbers that
// share a fingerprint give two groups of one, which are dropped.
std::vector<std::vector<PhoneRecord>> candidate_groups(CliList& list, const RepeatedFingerprints& repeated) {
  std::vector<std::vector<PhoneRecord>> groups;
  if (repeated.empty()) return groups;
  std::unordered_map<std::string, std::size_t> group_of_number;
  list.scan_views([&](const RecordView& record) {
    if (!repeated.contains(number_fingerprint(record.number))) return true;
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
  auto groups = candidate_groups(list, repeated_fingerprints(list));
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  RecordOutput output(environment.out, format, cli_text(invocation, environment).out());
  if (format == RecordFormat::kCsv) output.header();
  bool found = false;
  for (const auto& group : groups) {
    if (group.size() < 2) continue;
    found = true;
    for (const PhoneRecord& record : group) output.write(record);
  }
  output.flush();
  return found ? cli_status::kDuplicatesFound : cli_status::kNoDuplicates;
}

}  // namespace dg
