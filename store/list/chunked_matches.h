#pragma once
// The records a filter accepts, found by a pass over the list's chunks on
// several threads (store/chunked_pass.h), for a scan of a large list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_system.h"
#include "store/list/chunked_pass.h"
#include "store/list/phone_record.h"
#include "store/list/record_boundary.h"
#include "store/list/record_filter.h"

namespace dg {

struct ChunkedMatches {
  struct Found {
    std::uint64_t record;  // its place among the records walked, from 0
    PhoneRecord fields;
  };
  std::vector<Found> found;   // in list order
  std::uint64_t records = 0;  // walked, the found among them
  // Where the walked records end, for the sequential reader to go on from.
  RecordBoundary resume;
};

// At most this many records are found in one pass; the pass ends before
// the next (a list of one number many times over goes on sequentially, so
// that memory does not grow with the list).
inline constexpr std::size_t kMostChunkedMatches = 4096;

// The records filter accepts among those from from to data_size (see
// run_chunked_pass, whose terms hold). Raises nothing from the file.
ChunkedMatches find_chunked_matches(File& file, const RecordBoundary& from, std::uint64_t data_size,
                                    const RecordFilter& filter, const ChunkedPassShape& shape);

}  // namespace dg
