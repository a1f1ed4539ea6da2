#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cli/number_fingerprints.h"
#include "cli/subcommands.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"
#include "store/list/plain_scan.h"

namespace dg {

namespace {

// A run of records in list order, as the one read of the list found them:
// a fingerprint of each one's number (never the records or their numbers
// themselves) and, for records walked in a chunked pass, where every
// kPlaceEvery-th of them begins, so that a repeat can be read again alone.
constexpr std::size_t kPlaceEvery = 32;
struct Stretch {
  std::uint64_t first_record = 0;
  std::vector<std::uint32_t> fingerprints;
  std::vector<std::uint64_t> places;  // empty: read by the reader, place unknown
};

// Takes each chunk's plain records' fingerprints and places, on every core.
class FingerprintWalker final : public ChunkWalker {
 public:
  explicit FingerprintWalker(std::vector<Stretch>& stretches) : stretches_(stretches) {}

  void before_pass(std::uint64_t records_before) { records_before_ = records_before; }

  void make_slots(std::size_t chunks) override { chunks_.assign(chunks, Stretch{}); }

  Walked walk(std::size_t chunk, const char* begin, const char* end, std::uint64_t offset) override {
    Stretch& stretch = chunks_[chunk];
    RecordView records[kPlaceEvery];
    const char* at = begin;
    // Gathered in a vector of the thread's own, then copied at their size:
    // the list's worth of them holds no room to spare.
    thread_local std::vector<std::uint32_t> fingerprints;
    fingerprints.clear();
    try {
      while (at < end) {
        const PlainTakeStop taken = take_plain_records(at, end, records, kPlaceEvery);
        if (taken.taken == 0) break;
        stretch.places.push_back(offset + static_cast<std::uint64_t>(at - begin));
        for (std::size_t i = 0; i < taken.taken; ++i)
          fingerprints.push_back(number_fingerprint(records[i].number));
        at = taken.at;
        if (taken.taken < kPlaceEvery) break;
      }
      stretch.fingerprints.assign(fingerprints.begin(), fingerprints.end());
      stretch.places.shrink_to_fit();
    } catch (const std::bad_alloc&) {
      stretch = Stretch{};  // the reader takes these records instead
      return Walked{begin, 0};
    }
    return Walked{at, stretch.fingerprints.size()};
  }

  bool take(std::size_t chunk, std::uint64_t first_record, std::size_t) override {
    Stretch& stretch = chunks_[chunk];
    stretch.first_record = records_before_ + first_record;
    if (!stretch.fingerprints.empty()) stretches_.push_back(std::move(stretch));
    return true;
  }

 private:
  std::vector<Stretch>& stretches_;
  std::vector<Stretch> chunks_;
  std::uint64_t records_before_ = 0;
};

// The one read of the list: every record's fingerprint, in list order.
std::vector<Stretch> fingerprint_stretches(CliList& list) {
  std::vector<Stretch> stretches;
  FingerprintWalker walker(stretches);
  std::uint64_t records = 0;
  auto read_by_reader = [&](const RecordView& record) {
    if (stretches.empty() || !stretches.back().places.empty()) stretches.push_back(Stretch{records, {}, {}});
    stretches.back().fingerprints.push_back(number_fingerprint(record.number));
    ++records;
  };
  list.scan_walking(
      walker,
      [&](std::uint64_t records_before) {
        records = records_before;
        walker.before_pass(records_before);
      },
      [](std::string_view) {
        return CliList::BytesTaken{nullptr, 0};
      },
      [&](std::span<const RecordView> batch) {
        for (const RecordView& record : batch) read_by_reader(record);
        return true;
      },
      [&](const RecordView& record) {
        read_by_reader(record);
        return true;
      });
  return stretches;
}

// A thread per 256 Ki records, up to one per core (and eight).
unsigned threads_for(const std::vector<Stretch>& stretches) {
  std::size_t count = 0;
  for (const Stretch& stretch : stretches) count += stretch.fingerprints.size();
  constexpr std::size_t kRecordsPerThread = std::size_t{256} * 1024;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({cores, 8, 1 + count / kRecordsPerThread}));
}

RepeatedFingerprints repeated_fingerprints(const std::vector<Stretch>& stretches) {
  std::vector<std::span<const std::uint32_t>> all;
  all.reserve(stretches.size());
  for (const Stretch& stretch : stretches) all.emplace_back(stretch.fingerprints);
  return RepeatedFingerprints(all, threads_for(stretches));
}

// Groups the records by number in the order of each number's first record.
// Two different numbers that share a fingerprint give two groups of one,
// which are dropped.
class Groups {
 public:
  void add(const RecordView& record) {
    auto [entry, is_new] = group_of_number_.try_emplace(std::string(record.number), groups_.size());
    if (is_new) groups_.emplace_back();
    groups_[entry->second].push_back(record.copy());
  }
  std::vector<std::vector<PhoneRecord>>& groups() { return groups_; }

 private:
  std::vector<std::vector<PhoneRecord>> groups_;
  std::unordered_map<std::string, std::size_t> group_of_number_;
};

// The repeats of one stretch, read again where the pass found them, in
// order; false when one lies where no place was kept, or is no longer
// there (the list changed since).
bool read_stretch_repeats(const CliList& list, const Stretch& stretch, const RepeatedFingerprints& repeated,
                          std::vector<PhoneRecord>& found) {
  for (std::size_t place = 0; place * kPlaceEvery < stretch.fingerprints.size(); ++place) {
    const std::size_t first = place * kPlaceEvery;
    const std::size_t count = std::min(kPlaceEvery, stretch.fingerprints.size() - first);
    bool any = false;
    for (std::size_t i = first; i < first + count && !any; ++i) any = repeated.contains(stretch.fingerprints[i]);
    if (!any) continue;
    if (stretch.places.empty()) return false;
    bool same = true;
    // Up to the next place, where there is one.
    const std::uint64_t length =
        place + 1 < stretch.places.size() ? stretch.places[place + 1] - stretch.places[place] : 0;
    const bool read =
        list.read_plain_records_at(stretch.places[place], count, length, [&](std::span<const RecordView> records) {
          for (std::size_t i = 0; i < count && same; ++i) {
            const std::uint32_t fingerprint = stretch.fingerprints[first + i];
            same = number_fingerprint(records[i].number) == fingerprint;
            if (same && repeated.contains(fingerprint)) found.push_back(records[i].copy());
          }
        });
    if (!read || !same) return false;
  }
  return true;
}

// The records whose fingerprint is repeated, each read again where the
// pass found it, the stretches on several threads; false as
// read_stretch_repeats.
bool read_repeats_again(CliList& list, const std::vector<Stretch>& stretches, const RepeatedFingerprints& repeated,
                        Groups& groups) {
  if (!list.open_for_placed_reads()) return false;
  std::vector<std::vector<PhoneRecord>> found(stretches.size());
  std::atomic<bool> whole{true};
  run_on_threads(stretches.size(), threads_for(stretches), [&](std::size_t stretch) {
    try {
      if (whole && !read_stretch_repeats(list, stretches[stretch], repeated, found[stretch])) whole = false;
    } catch (const std::bad_alloc&) {
      whole = false;
    }
  });
  if (!whole) return false;
  for (const std::vector<PhoneRecord>& records : found) {
    for (const PhoneRecord& record : records) groups.add(RecordView::of(record));
  }
  return true;
}

// The same by a second read of the whole list.
void read_repeats_by_scan(CliList& list, const RepeatedFingerprints& repeated, Groups& groups) {
  list.scan_views([&](const RecordView& record) {
    if (repeated.contains(number_fingerprint(record.number))) groups.add(record);
    return true;
  });
}

std::vector<std::vector<PhoneRecord>> duplicate_groups(CliList& list) {
  Groups groups;
  RepeatedFingerprints repeated;
  {
    const std::vector<Stretch> stretches = fingerprint_stretches(list);
    repeated = repeated_fingerprints(stretches);
    if (repeated.empty()) return {};
    if (read_repeats_again(list, stretches, repeated, groups)) return std::move(groups.groups());
  }
  groups = Groups();
  read_repeats_by_scan(list, repeated, groups);
  return std::move(groups.groups());
}

}  // namespace

int run_dupes(const Invocation& invocation, CliEnvironment& environment) {
  CliList list(environment, invocation.list_path);
  const auto groups = duplicate_groups(list);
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
