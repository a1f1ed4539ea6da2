#include "store/list/chunked_pass.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "store/list/list_format.h"
#include "store/list/plain_scan.h"

namespace dg {

namespace {

// Bytes read past a chunk's end: enough for the record that begins last in
// it to end there (three plain lines are under 400 bytes), and for the
// next chunk's first record start to be found.
constexpr std::size_t kTail = 1024;
// The kernel copies a read into a page-aligned buffer fastest.
constexpr std::align_val_t kPageAlignment{4096};

struct AlignedDelete {
  void operator()(char* block) const { ::operator delete[](block, kPageAlignment); }
};
using ChunkBuffer = std::unique_ptr<char[], AlignedDelete>;

ChunkBuffer chunk_buffer(std::size_t chunk_size) {
  const std::size_t size = 1 + chunk_size + kTail + kPlainScanPadding;
  ChunkBuffer buffer(static_cast<char*>(::operator new[](size, kPageAlignment)));
  // What the scanner reads past the data it is given is ignored, but read:
  // the bytes after a chunk's tail are set once.
  std::memset(buffer.get() + size - kPlainScanPadding, 0, kPlainScanPadding);
  return buffer;
}

// The first byte after the count-th LF from p in [p, end), or nothing.
std::optional<const char*> after_line_feeds(const char* p, const char* end, unsigned count) {
  for (; count != 0; --count) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (found == nullptr) return std::nullopt;
    p = static_cast<const char*>(found) + 1;
  }
  return p;
}

// The first record start at or after at, where lines_before LFs lie between
// the pass's start and at, and at_line_start says whether at begins a line.
std::optional<const char*> first_record_start(const char* at, const char* end, std::uint64_t lines_before,
                                              bool at_line_start) {
  const auto into_record = static_cast<unsigned>(lines_before % 3);
  if (at_line_start && into_record == 0) return at;
  return after_line_feeds(at, end, into_record == 0 ? 3 : 3 - into_record);
}

// What became of one chunk, for the thread that takes the chunks in order.
struct ChunkOutcome {
  enum class State : unsigned char { kPending, kUnread, kWalked } state = State::kPending;
  std::uint64_t walk_begin = 0;  // file offsets
  std::uint64_t walk_end = 0;    // where its plain records ended
  std::size_t records = 0;
  bool last = false;  // the pass goes no further than this chunk
};

class Pass {
 public:
  Pass(File& file, const RecordBoundary& from, std::uint64_t data_size, ChunkWalker& walker,
       const ChunkedPassShape& shape)
      : file_(file),
        from_(from),
        data_size_(data_size),
        walker_(walker),
        chunk_size_(shape.chunk_size),
        chunks_(static_cast<std::size_t>((data_size - from.offset + shape.chunk_size - 1) / shape.chunk_size)),
        line_feeds_(chunks_),
        lines_before_(chunks_ + 1),
        outcomes_(chunks_),
        stop_at_(chunks_),
        end_{from, 0} {
    lines_before_[0] = 0;
  }

  ChunkedPassEnd run(unsigned threads);

 private:
  // One chunk as read into a thread's buffer.
  struct Read {
    const char* begin;       // the chunk's first byte
    const char* chunk_end;   // its end, within the data
    const char* data_end;    // the end of what was read that is data
    bool data_ends = false;  // the data ends in this chunk
    bool line_start = true;  // begin starts a line
  };
  // A chunk read and counted whose place was not yet known.
  struct PutBy {
    std::size_t chunk;
    Read read;
    int buffer;  // which of the thread's two holds it
  };

  void work(char* first_buffer, char* second_buffer, bool takes);
  std::optional<Read> read_chunk(std::size_t chunk, char* buffer);
  void walk_chunk(std::size_t chunk, const Read& read, std::uint64_t lines_before);
  std::uint64_t offset_of(std::size_t chunk, const Read& read, const char* at) const {
    return begin_of(chunk) + static_cast<std::uint64_t>(at - read.begin);
  }
  std::uint64_t begin_of(std::size_t chunk) const { return from_.offset + chunk * std::uint64_t{chunk_size_}; }
  void take_ready();

  // The shared state, under mutex_.
  std::optional<std::size_t> claim_chunk();
  void publish_line_feeds(std::size_t chunk, std::optional<std::uint64_t> count);
  std::optional<std::uint64_t> lines_before(std::size_t chunk, bool wait);
  void publish_outcome(std::size_t chunk, const ChunkOutcome& outcome);

  File& file_;
  const RecordBoundary from_;
  const std::uint64_t data_size_;
  ChunkWalker& walker_;
  const std::size_t chunk_size_;
  const std::size_t chunks_;

  std::mutex mutex_;
  std::condition_variable lines_known_changed_;
  std::size_t waiting_ = 0;  // threads waiting for it
  std::size_t next_chunk_ = 0;
  std::vector<std::optional<std::uint64_t>> line_feeds_;  // each chunk's, once read
  std::vector<std::uint64_t> lines_before_;               // known up to lines_known_
  std::size_t lines_known_ = 0;                           // lines_before_[0..lines_known_] hold
  bool chain_broken_ = false;                             // a chunk went unread
  std::vector<ChunkOutcome> outcomes_;
  std::size_t stop_at_;  // no chunk from here on is wanted

  // The calling thread's alone: the chunks taken so far, in order.
  ChunkedPassEnd end_;
  std::size_t next_take_ = 0;
  bool taking_done_ = false;
};

std::optional<Pass::Read> Pass::read_chunk(std::size_t chunk, char* buffer) {
  const std::uint64_t begin = begin_of(chunk);
  const std::uint64_t chunk_end = std::min<std::uint64_t>(begin + chunk_size_, data_size_);
  const std::uint64_t read_from = chunk == 0 ? begin : begin - 1;  // the byte before tells a line start
  const std::uint64_t read_to = std::min<std::uint64_t>(chunk_end + kTail, data_size_);
  char* const start = buffer + 1 - (begin - read_from);
  const auto wanted = static_cast<std::size_t>(read_to - read_from);
  std::size_t got = 0;
  try {
    while (got < wanted) {
      const std::size_t count = file_.read_at(read_from + got, start + got, wanted - got);
      if (count == 0) break;
      got += count;
    }
  } catch (...) {
    return std::nullopt;
  }
  if (read_from + got <= begin) return std::nullopt;  // cut short before the chunk
  Read read;
  read.begin = buffer + 1;
  read.line_start = chunk == 0 || buffer[0] == kLineFeed;
  read.data_end = start + got;
  if (const void* mark = std::memchr(read.begin, kEndMark, static_cast<std::size_t>(read.data_end - read.begin))) {
    read.data_end = static_cast<const char*>(mark);
  }
  read.chunk_end = std::min(read.begin + (chunk_end - begin), read.data_end);
  read.data_ends = chunk_end == data_size_ || read.data_end < read.begin + (chunk_end - begin);
  return read;
}

void Pass::walk_chunk(std::size_t chunk, const Read& read, std::uint64_t lines_before) {
  ChunkOutcome outcome;
  outcome.state = ChunkOutcome::State::kWalked;
  const std::optional<const char*> first =
      first_record_start(read.begin, read.data_end, lines_before, read.line_start);
  if (!first) {
    // No record begins here: the chunk before went as far as there is data.
    outcome.walk_begin = outcome.walk_end = offset_of(chunk, read, read.data_end);
    outcome.last = true;
    publish_outcome(chunk, outcome);
    return;
  }
  std::optional<const char*> next;
  if (!read.data_ends) {
    const bool line_start = read.chunk_end[-1] == kLineFeed;
    next =
        first_record_start(read.chunk_end, read.data_end, lines_before + line_feeds_[chunk].value(), line_start);
  }
  const char* const end = next ? std::max(*next, *first) : read.data_end;
  const ChunkWalker::Walked walked = walker_.walk(chunk, *first, end, offset_of(chunk, read, *first));
  outcome.walk_begin = offset_of(chunk, read, *first);
  outcome.walk_end = offset_of(chunk, read, walked.at);
  outcome.records = walked.records;
  outcome.last = !next || walked.at != end;
  publish_outcome(chunk, outcome);
}

// Reads chunks while there are any, walking each as soon as its place is
// known; one that must wait is put by in the second buffer, and the thread
// waits only when both hold such chunks. The calling thread (takes) also
// takes the chunks done so far between its own, so that what the walker
// keeps for them can go.
void Pass::work(char* first_buffer, char* second_buffer, bool takes) {
  char* const buffers[2] = {first_buffer, second_buffer};
  std::optional<PutBy> put_by;
  auto walk_put_by = [&](bool wait) {
    if (!put_by) return;
    const std::optional<std::uint64_t> before = lines_before(put_by->chunk, wait);
    if (!before && !wait) return;
    if (before) walk_chunk(put_by->chunk, put_by->read, *before);
    put_by.reset();
  };
  for (;;) {
    walk_put_by(false);
    if (takes) take_ready();
    const std::optional<std::size_t> chunk = claim_chunk();
    if (!chunk) break;
    const int buffer = put_by ? 1 - put_by->buffer : 0;
    const std::optional<Read> read = read_chunk(*chunk, buffers[buffer]);
    if (!read) {
      publish_line_feeds(*chunk, std::nullopt);
      continue;
    }
    publish_line_feeds(*chunk, count_line_feeds(read->begin, read->chunk_end));
    if (const std::optional<std::uint64_t> before = lines_before(*chunk, false)) {
      walk_chunk(*chunk, *read, *before);
      continue;
    }
    walk_put_by(true);  // which frees the other buffer
    put_by = PutBy{*chunk, *read, buffer};
  }
  walk_put_by(true);
}

std::optional<std::size_t> Pass::claim_chunk() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (next_chunk_ >= stop_at_) return std::nullopt;
  return next_chunk_++;
}

void Pass::publish_line_feeds(std::size_t chunk, std::optional<std::uint64_t> count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  line_feeds_[chunk] = count;
  if (!count) {
    chain_broken_ = true;
    stop_at_ = std::min(stop_at_, chunk);
    outcomes_[chunk].state = ChunkOutcome::State::kUnread;
  }
  const std::size_t known = lines_known_;
  while (lines_known_ < chunks_ && line_feeds_[lines_known_]) {
    lines_before_[lines_known_ + 1] = lines_before_[lines_known_] + *line_feeds_[lines_known_];
    ++lines_known_;
  }
  if ((lines_known_ != known || !count) && waiting_ != 0) lines_known_changed_.notify_all();
}

std::optional<std::uint64_t> Pass::lines_before(std::size_t chunk, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wait) {
    ++waiting_;
    lines_known_changed_.wait(lock, [&] { return lines_known_ >= chunk || chain_broken_ || chunk >= stop_at_; });
    --waiting_;
  }
  if (lines_known_ < chunk || chunk >= stop_at_) return std::nullopt;
  return lines_before_[chunk];
}

void Pass::publish_outcome(std::size_t chunk, const ChunkOutcome& outcome) {
  const std::lock_guard<std::mutex> lock(mutex_);
  outcomes_[chunk] = outcome;
  if (outcome.last && chunk + 1 < stop_at_) {
    stop_at_ = chunk + 1;
    if (waiting_ != 0) lines_known_changed_.notify_all();
  }
}

// Takes the chunks walked so far, in order, up to the first not yet done.
// Taking ends at a chunk that went unread, or that does not begin where the
// one before ended (the file changed under a writer that takes no lock),
// both left to the sequential reader; at one the walker refuses; or after
// the last; no chunk after it is wanted then.
void Pass::take_ready() {
  while (!taking_done_ && next_take_ < chunks_) {
    ChunkOutcome outcome;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      outcome = outcomes_[next_take_];
    }
    if (outcome.state == ChunkOutcome::State::kPending) return;
    const std::size_t chunk = next_take_;
    taking_done_ = outcome.state != ChunkOutcome::State::kWalked || outcome.walk_begin != end_.resume.offset ||
                   !walker_.take(chunk, end_.records, outcome.records);
    if (!taking_done_) {
      ++next_take_;
      end_.records += outcome.records;
      if (outcome.walk_end != end_.resume.offset) {
        end_.resume = RecordBoundary{outcome.walk_end, RecordBoundary::LineEndOwed::kLineFeeds};
      }
      taking_done_ = outcome.last;
    }
    if (taking_done_) {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_at_ = std::min(stop_at_, chunk + 1);
      if (waiting_ != 0) lines_known_changed_.notify_all();
    }
  }
}

ChunkedPassEnd Pass::run(unsigned threads) {
  threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(chunks_, 1)));
  walker_.make_slots(chunks_);
  // Each thread makes its own buffers, so that their pages are its
  // processor's to fault in.
  auto work_with_buffers = [this](bool takes) {
    try {
      const ChunkBuffer first = chunk_buffer(chunk_size_);
      const ChunkBuffer second = chunk_buffer(chunk_size_);
      work(first.get(), second.get(), takes);
    } catch (const std::bad_alloc&) {
      // The other threads do the work; with none, the sequential reader.
    }
  };
  // The calling thread is one of them, the one that takes.
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work_with_buffers, false);
  work_with_buffers(true);
  for (std::thread& worker : workers) worker.join();
  take_ready();
  return end_;
}

}  // namespace

ChunkedPassShape chunked_pass_shape_for(std::uint64_t data_size) {
  ChunkedPassShape shape;
  const std::uint64_t chunks = (data_size + shape.chunk_size - 1) / shape.chunk_size;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // A thread for every 8 MiB: each costs its start and its buffers' pages.
  const std::uint64_t worth = 1 + data_size / (std::uint64_t{8} << 20);
  shape.threads = static_cast<unsigned>(std::min<std::uint64_t>({cores, chunks, worth, 8}));
  return shape;
}

ChunkedPassEnd run_chunked_pass(File& file, const RecordBoundary& from, std::uint64_t data_size,
                                ChunkWalker& walker, const ChunkedPassShape& shape) {
  if (data_size <= from.offset) return ChunkedPassEnd{from, 0};
  Pass pass(file, from, data_size, walker, shape);
  return pass.run(shape.threads);
}

}  // namespace dg
