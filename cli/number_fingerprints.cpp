#include "cli/number_fingerprints.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace dg {

// Three passes of eleven bits; the counts of all three are made in one
// read of the values.
void radix_sort(std::vector<std::uint32_t>& values) {
  constexpr unsigned kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<std::array<std::uint32_t, kBuckets>> starts(3);
  for (auto& counts : starts) counts.fill(0);
  for (std::uint32_t value : values) {
    ++starts[0][value & (kBuckets - 1)];
    ++starts[1][(value >> kBits) & (kBuckets - 1)];
    ++starts[2][value >> (2 * kBits)];
  }
  std::vector<std::uint32_t> other(values.size());
  for (unsigned pass = 0; pass < 3; ++pass) {
    std::uint32_t total = 0;
    // Counts become start positions: 2, 0, 3 turn into 0, 2, 2.
    for (std::uint32_t& start : starts[pass]) {
      const std::uint32_t count = start;
      start = total;
      total += count;
    }
    const unsigned shift = pass * kBits;
    // Equal digits keep the order of the pass before; without that, the later passes would undo
    // the earlier ones.
    for (std::uint32_t value : values) other[starts[pass][(value >> shift) & (kBuckets - 1)]++] = value;
    values.swap(other);
  }
}

RepeatedFingerprints::RepeatedFingerprints(std::vector<std::uint32_t>& fingerprints) {
  radix_sort(fingerprints);
  add_repeats_of_sorted(fingerprints);
  make_low_bits();
}

namespace {

constexpr std::size_t kGroups = 256;  // by the top byte

// Each part's count of values in each group, counted on threads threads.
std::vector<std::array<std::size_t, kGroups>> group_counts(std::span<const std::span<const std::uint32_t>> parts,
                                                           unsigned threads) {
  std::vector<std::array<std::size_t, kGroups>> counts(parts.size());
  run_on_threads(parts.size(), threads, [&](std::size_t part) {
    counts[part].fill(0);
    for (std::uint32_t value : parts[part]) ++counts[part][value >> 24];
  });
  return counts;
}

// Sorts values that share their top byte by the other three, two passes of
// twelve bits through a scratch copy of the thread's own.
void sort_low_bytes(std::uint32_t* values, std::size_t count) {
  constexpr unsigned kBits = 12;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  thread_local std::vector<std::uint32_t> scratch;
  scratch.resize(count);
  std::uint32_t* from = values;
  std::uint32_t* to = scratch.data();
  for (unsigned shift = 0; shift < 2 * kBits; shift += kBits) {
    std::array<std::uint32_t, kBuckets> starts{};
    for (std::size_t i = 0; i < count; ++i) ++starts[(from[i] >> shift) & (kBuckets - 1)];
    std::uint32_t total = 0;
    for (std::uint32_t& start : starts) {
      const std::uint32_t bucket = start;
      start = total;
      total += bucket;
    }
    for (std::size_t i = 0; i < count; ++i) to[starts[(from[i] >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  // After an even number of passes the values are back in place.
}

}  // namespace

void run_on_threads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto take_turns = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < std::min<std::size_t>(threads, count); ++i) helpers.emplace_back(take_turns);
  take_turns();
  for (std::thread& helper : helpers) helper.join();
}

RepeatedFingerprints::RepeatedFingerprints(std::span<const std::span<const std::uint32_t>> parts,
                                           unsigned threads) {
  const std::vector<std::array<std::size_t, kGroups>> counts = group_counts(parts, threads);
  std::vector<std::array<std::size_t, kGroups>> starts(parts.size());
  std::array<std::size_t, kGroups + 1> group_start{};
  std::vector<std::uint32_t> grouped;
  std::vector<std::vector<std::uint32_t>> repeats(kGroups);
  // A quarter of the values (by their top two bits) at a time, so that the
  // copy is a quarter of their size.
  constexpr std::size_t kQuarter = kGroups / 4;
  for (std::size_t quarter = 0; quarter < 4; ++quarter) {
    const std::size_t first_group = quarter * kQuarter;
    const std::size_t end_group = first_group + kQuarter;
    // Where each part's values of each group go in the copy.
    std::size_t at = 0;
    for (std::size_t group = first_group; group < end_group; ++group) {
      group_start[group] = at;
      for (std::size_t part = 0; part < parts.size(); ++part) {
        starts[part][group] = at;
        at += counts[part][group];
      }
    }
    group_start[end_group] = at;
    grouped.resize(at);
    run_on_threads(parts.size(), threads, [&](std::size_t part) {
      std::array<std::size_t, kGroups>& to = starts[part];
      std::uint32_t* const into = grouped.data();
      // The values of the other quarters are put here, and overwritten: a
      // branch on each value's quarter would go either way at random.
      std::uint32_t elsewhere = 0;
      for (std::uint32_t value : parts[part]) {
        const std::uint32_t group = value >> 24;
        const bool in_quarter = group >> 6 == quarter;
        *(in_quarter ? into + to[group] : &elsewhere) = value;
        to[group] += in_quarter ? 1 : 0;
      }
    });
    run_on_threads(kQuarter, threads, [&](std::size_t in_quarter) {
      const std::size_t group = first_group + in_quarter;
      const auto begin = grouped.begin() + static_cast<std::ptrdiff_t>(group_start[group]);
      const auto end = grouped.begin() + static_cast<std::ptrdiff_t>(group_start[group + 1]);
      sort_low_bytes(grouped.data() + group_start[group], static_cast<std::size_t>(end - begin));
      for (auto value = begin; value != end; ++value) {
        if (value != begin && *value == value[-1] && (repeats[group].empty() || repeats[group].back() != *value)) {
          repeats[group].push_back(*value);
        }
      }
    });
  }
  for (const std::vector<std::uint32_t>& group : repeats) {
    repeated_.insert(repeated_.end(), group.begin(), group.end());
  }
  make_low_bits();
}

void RepeatedFingerprints::add_repeats_of_sorted(const std::vector<std::uint32_t>& sorted) {
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1] && (repeated_.empty() || repeated_.back() != sorted[i])) {
      repeated_.push_back(sorted[i]);
    }
  }
}

void RepeatedFingerprints::make_low_bits() {
  unsigned low_bit_count = 16;
  while (low_bit_count < 32 && (std::uint64_t{1} << low_bit_count) < 32 * std::uint64_t{repeated_.size()}) {
    ++low_bit_count;
  }
  low_mask_ = static_cast<std::uint32_t>((std::uint64_t{1} << low_bit_count) - 1);
  low_bits_.assign((std::size_t{1} << low_bit_count) / 64, 0);
  for (std::uint32_t fingerprint : repeated_) {
    const std::uint32_t low = fingerprint & low_mask_;
    low_bits_[low >> 6] |= std::uint64_t{1} << (low & 63);
  }
}

}  // namespace dg
