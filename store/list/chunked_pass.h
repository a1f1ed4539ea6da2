#pragma once
// A pass over a large list on several threads. The list is read in chunks,
// each by read_at on a thread of its own, and a walker of the caller's walks
// each chunk's records where they lie; the calling thread takes what it
// found in list order. Where a chunk's first record begins is worked out
// from the LFs before it: in plain records (every line ended by exactly
// CR LF) line n is field n % 3 of record n / 3, so a first pass on every
// thread counts each chunk's LFs, and the counts before a chunk place it.
//
// The pass ends at the first record that is not plain, at a Ctrl-Z, at a
// chunk that could not be read, or where the walker asks; it says where the
// sequential reader (FieldReader, the reference) takes over, so that the
// records come out exactly as that reader gives them.
#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"
#include "store/list/record_boundary.h"

namespace dg {

struct ChunkedPassShape {
  std::size_t chunk_size = std::size_t{256} << 10;  // bytes, at least 1
  unsigned threads = 1;                             // 1: walked on the calling thread
};

// Lists from this size on are worth a pass on several threads: below it
// starting the threads costs more than they save.
inline constexpr std::uint64_t kChunkedPassThreshold = std::uint64_t{16} << 20;
// How far a pass goes: only in a list of least_bytes or more (from
// kChunkedPassThreshold on, unless told), and at most most_bytes.
struct ChunkedPassReach {
  std::uint64_t least_bytes = kChunkedPassThreshold;
  std::uint64_t most_bytes = UINT64_MAX;
};

// How the program's own passes are shaped on this machine for a list of
// data_size bytes: a thread per core, up to eight (more only wait on a busy
// machine: the copies from the page cache are the limit), at most one per
// chunk and per 8 MiB.
ChunkedPassShape chunked_pass_shape_for(std::uint64_t data_size);

class ChunkWalker {
 public:
  virtual ~ChunkWalker() = default;
  struct Walked {
    const char* at;       // where the plain records from begin end
    std::size_t records;  // how many were walked
  };
  // Before the pass, on the calling thread: how many chunks there are.
  virtual void make_slots(std::size_t chunks) = 0;
  // On any thread, for one chunk at a time: walks the records of [begin,
  // end), which begins at a record's first byte and holds whole records
  // when they are plain (end is a record start, or where the data ends),
  // with kPlainScanPadding readable bytes after end. Keeps what it finds in
  // slot chunk. offset: where begin lies in the file. Answers where the
  // plain records stop (end, when all are) and how many lie before that.
  // Never throws.
  virtual Walked walk(std::size_t chunk, const char* begin, const char* end, std::uint64_t offset) = 0;
  // On the calling thread, in list order, while other chunks are still
  // walked: the records that walk() kept for chunk, of which the first is
  // record first_record of the pass (from 0). Answers false to refuse them,
  // which ends the pass before them.
  virtual bool take(std::size_t chunk, std::uint64_t first_record, std::size_t records) = 0;
};

struct ChunkedPassEnd {
  // Where the records taken end: the sequential reader goes on from here.
  RecordBoundary resume;
  std::uint64_t records = 0;  // taken
};

// Walks the list in file from from (a record boundary) to data_size, the
// file's size under a lock the caller holds for the whole pass. A thread
// never waits for another while it has a chunk to read: one whose place is
// not yet known is put by until it is (two per thread; a busy machine
// makes every wait long). Raises nothing from the file: a chunk that
// cannot be read ends the pass before its records, and the sequential
// reader then meets the failure as its own.
ChunkedPassEnd run_chunked_pass(File& file, const RecordBoundary& from, std::uint64_t data_size,
                                ChunkWalker& walker, const ChunkedPassShape& shape);

}  // namespace dg
