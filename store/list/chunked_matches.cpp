/*
 * Collects the records a filter accepts from many chunks at once and joins them in list order.
 * Each walk() writes only to its own chunk's slot, and the slots are sized before the threads
 * start, so they need no lock. take() then moves each slot's matches into the shared result on the
 * calling thread.
 */
#include "store/list/chunked_matches.h"

#include "store/list/plain_scan.h"

namespace dg {

namespace {

class MatchWalker final : public ChunkWalker {
 public:
  MatchWalker(const RecordFilter& filter, ChunkedMatches& matches)
      : filter_(filter), prefilter_(filter.prefilter()), matches_(matches) {}

  void make_slots(std::size_t chunks) override { slots_.resize(chunks); }

  Walked walk(std::size_t slot, const char* begin, const char* end, std::uint64_t) override {
    std::vector<ChunkedMatches::Found>& found = slots_[slot];
    const char* at = begin;
    std::size_t records = 0;
    try {
      while (at < end) {
        const PlainScanStop stop = scan_plain_records(at, end, prefilter_);
        records += stop.passed_over;
        at = stop.at;
        if (at >= end || stop.irregular_until != stop.at) break;
        // A record the prefilter let through, or the last, which may be cut
        // short: the filter has the last word on a whole plain record.
        RecordView record;
        const PlainTakeStop taken = take_plain_records(at, end, &record, 1);
        // Breaking leaves at before this record, uncounted; at is then short of end, so the pass
        // goes no further than this chunk.
        if (taken.taken == 0 || found.size() == kMostChunkedMatches) break;
        if (filter_.accepts(record.number, record.real_name, record.handle))
          found.push_back({records, record.copy()});
        // Counted only once the copy has succeeded, so a throw leaves at and records describing
        // what lies before the failed record.
        ++records;
        at = taken.at;
      }
    } catch (...) {
      // Out of memory for a copy: the sequential reader goes on from here.
    }
    return Walked{at, records};
  }

  bool take(std::size_t slot, std::uint64_t first_record, std::size_t) override {
    std::vector<ChunkedMatches::Found>& found = slots_[slot];
    // A chunk is taken whole or not at all: 4000 held and 97 more make 4097, over 4096, so the
    // pass ends before this chunk.
    const bool room = matches_.found.size() + found.size() <= kMostChunkedMatches;
    for (ChunkedMatches::Found& match : found) {
      if (!room) break;
      // From a place in the chunk to one in the pass: 3 with first_record 500 becomes 503.
      match.record += first_record;
      matches_.found.push_back(std::move(match));
    }
    found.clear();
    return room;
  }

 private:
  const RecordFilter& filter_;
  const LinePrefilter prefilter_;
  std::vector<std::vector<ChunkedMatches::Found>> slots_;
  ChunkedMatches& matches_;
};

}  // namespace

ChunkedMatches find_chunked_matches(File& file, const RecordBoundary& from, std::uint64_t data_size,
                                    const RecordFilter& filter, const ChunkedPassShape& shape) {
  ChunkedMatches matches;
  MatchWalker walker(filter, matches);
  const ChunkedPassEnd end = run_chunked_pass(file, from, data_size, walker, shape);
  matches.records = end.records;
  matches.resume = end.resume;
  return matches;
}

}  // namespace dg
