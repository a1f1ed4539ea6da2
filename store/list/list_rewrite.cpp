#include "store/list/list_rewrite.h"

#include <algorithm>
#include <memory>

#include "store/list/end_mark_watch.h"
#include "store/list/field_reader.h"
#include "store/list/record_writer.h"

namespace dg {

namespace {
constexpr std::size_t kCopyBlock = std::size_t{64} * 1024;
}  // namespace

ListRewrite::ListRewrite(FileSystem& files, const std::string& path,
                         std::optional<std::chrono::milliseconds> wait_limit, LockWaitWatcher* watcher)
    : replacement_(files, path, wait_limit, FileReplacement::WhenMissing::kFail, watcher) {}

// A record's bytes run from where the reader stands after one at_end() to
// where it stands after the next: the line end that closes a record is part
// of it, so the records left together read back exactly as they did.
void ListRewrite::read(const Decide& decide) {
  changes_.clear();
  record_number_ = 0;
  torn_end_ = false;
  data_after_end_mark_.reset();
  auto reader = std::make_unique<FieldReader>();
  reader->start(replacement_.current());
  PhoneRecord record;
  bool change_open = false;
  for (;;) {
    bool at_end = false;
    try {
      at_end = reader->at_end();
    } catch (const RaisedError&) {
      ++record_number_;  // the refill was for the next record
      throw;
    }
    const std::uint64_t here = reader->offset();
    if (change_open) changes_.back().end = here;
    change_open = false;
    if (at_end) {
      const std::optional<std::uint64_t> mark = reader->end_mark_offset();
      if (mark && data_after_mark(replacement_.current(), *mark)) data_after_end_mark_ = mark;
      return;
    }
    ++record_number_;
    try {
      reader->read_field(record.number);
      reader->read_field(record.real_name);
      reader->read_field(record.handle);
    } catch (const RaisedError& error) {
      // The data ends inside this record: a part a killed writer left, or
      // an edit by other means. It is not a record to judge, so it is
      // copied as it stands (the next append moves it aside).
      if (error.number() != error_number::kInputPastEnd) throw;
      torn_end_ = true;
      return;
    }
    RecordFate fate = decide(record);
    if (fate.kind == RecordFate::Kind::kKeep) continue;
    changes_.push_back(RecordChange{record_number_, record, std::move(fate), here, here});
    change_open = true;
  }
}

void ListRewrite::commit() {
  if (changes_.empty()) return;
  replacement_.replace([this](File& out) { write_new_list(out); });
}

// Everything outside the changed records, the bytes after the end of the
// data included, is copied; a replaced record is written in its place.
void ListRewrite::write_new_list(File& out) {
  std::uint64_t copied_to = 0;
  for (const RecordChange& change : changes_) {
    copy_range(out, copied_to, change.begin);
    if (change.fate.kind == RecordFate::Kind::kReplace) {
      const std::string lines = stored_lines(std::span(&change.fate.replacement, 1));
      out.write(lines.data(), lines.size());
    }
    copied_to = change.end;
  }
  copy_range(out, copied_to, replacement_.current().size());
}

void ListRewrite::copy_range(File& out, std::uint64_t begin, std::uint64_t end) {
  if (begin >= end) return;
  File& list = replacement_.current();
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  while (begin < end) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, end - begin));
    const std::size_t count = list.read_at(begin, block.get(), wanted);
    if (count == 0) throw RaisedError(error_number::kInputPastEnd);  // the list shrank under its lock
    out.write(block.get(), count);
    begin += count;
  }
}

}  // namespace dg
