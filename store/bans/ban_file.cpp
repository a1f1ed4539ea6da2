/*
 * Looks numbers up in the ban file and edits it, taking lines from a BanLineReader instead of
 * loading the file whole. ban_for scans until one line decides; matcher() scans once, indexes the
 * patterns with their offsets, and keeps the file open so that a BanMatcher can read the deciding
 * line again. Edits get a FileReplacement first, scan its current() file to decide, and go through
 * that file again while writing the new one. Lookups and additions pass over expired lines, which
 * stay in the file until prune_lines or remove_lines takes them out.
 */
#include "store/bans/ban_file.h"

#include <algorithm>

#include "base/number_digits.h"
#include "base/path_text.h"
#include "platform/raised_error.h"
#include "store/bans/ban_file_dates.h"
#include "store/files/file_replacement.h"

namespace dg {

namespace {

constexpr int kFileAlreadyExists = 58;
constexpr std::size_t kCopyBlock = std::size_t{64} * 1024;

// The file open for reading, or none when it does not exist.
std::unique_ptr<File> opened_if_there(FileSystem& files, const std::string& path) {
  try {
    return files.open_for_reading(path);
  } catch (const RaisedError& error) {
    // Null stands for an absent file only; any other error is passed on, so callers cannot mistake
    // an unreadable file for one that bans nothing.
    if (error.number() == error_number::kFileNotFound) return nullptr;
    throw;
  }
}

// Calls visit(line, reader) for each line of file until it answers false.
template <typename Visit>
void each_line(File& file, const std::string& path, Visit&& visit) {
  BanLineReader reader(file, path);
  std::string_view line;
  std::string_view with_end;
  while (reader.next(line, with_end)) {
    if (!visit(line, reader)) return;
  }
}

void copy_all(File& from, File& out, std::uint64_t from_offset = 0) {
  std::string block(kCopyBlock, '\0');
  for (std::uint64_t at = from_offset;;) {
    const std::size_t count = from.read_at(at, block.data(), block.size());
    if (count == 0) return;
    out.write(block.data(), count);
    at += count;
  }
}

// Copies from to out byte for byte, less the lines numbered in removed
// (ascending).
void copy_without(File& from, const std::string& path, const std::vector<long>& removed, File& out) {
  std::string kept;
  auto next_removed = removed.begin();
  BanLineReader reader(from, path);
  std::string_view line;
  std::string_view with_end;
  while (reader.next(line, with_end)) {
    if (next_removed != removed.end() && *next_removed == reader.line_number()) {
      ++next_removed;
      continue;
    }
    kept += with_end;
    // Lines are gathered into large writes; kept holds less than one block plus the line that
    // filled it.
    if (kept.size() >= kCopyBlock) {
      out.write(kept.data(), kept.size());
      kept.clear();
    }
  }
  if (!kept.empty()) out.write(kept.data(), kept.size());
}

// The replacement of a file that may not exist yet. A missing file is made
// empty first by a create that takes no name already standing (not even a
// link leading nowhere: an attacker's link would choose where the file
// goes), then locked as any other; a file another process made meanwhile
// is simply taken.
std::unique_ptr<FileReplacement> replacement_made_if_missing(FileSystem& files, const std::string& path,
                                                             std::optional<std::chrono::milliseconds> wait_limit,
                                                             LockWaitWatcher* watcher) {
  // Usually the first round finds no file and creates it, and the second locks it. If another
  // process creates it in between, create fails with kFileAlreadyExists and the second round locks
  // that file instead. A third round serves when the file has vanished again; not finding it then
  // is final.
  for (int attempt = 0;; ++attempt) {
    try {
      return std::make_unique<FileReplacement>(files, path, wait_limit, FileReplacement::WhenMissing::kFail,
                                               watcher);
    } catch (const RaisedError& error) {
      if (error.number() != error_number::kFileNotFound || attempt == 2) throw;
    }
    try {
      files.create(path)->close();
    } catch (const RaisedError& error) {
      // Something stands at the name that leads to no file twice running:
      // a link leading nowhere, which is never written through.
      if (error.number() != kFileAlreadyExists || attempt == 1) throw;
    }
  }
}

// Whether earlier bans or lets through for at least as long as later would.
bool outlives(const BanLine& earlier, const std::optional<BanClock::time_point>& later_expiry) {
  // A line without expiry outlives any other, and one with expiry never outlives a line without.
  // Equal dates count as outliving, since both lines then end together.
  return !earlier.expiry || (later_expiry && *earlier.expiry >= *later_expiry);
}

std::string written_line(const NewBan& ban, BanClock::time_point now) {
  // A ban with neither expiry nor reason becomes its pattern, a TAB and the t= date. Pattern and
  // reason go in as given, so they must hold no line end, and the pattern no TAB.
  std::string line = ban.pattern + "\tt=" + ban_date_text(now);
  if (ban.expiry) line += "\te=" + ban_date_text(*ban.expiry);
  if (!ban.reason.empty()) line += "\tr=" + ban.reason;
  return line;
}

}  // namespace

std::optional<BanLine> BanMatcher::ban_for(std::string_view number) const {
  const std::optional<std::size_t> place = index_.first_match(number);
  // A number with no match or with an exception is answered from the index alone; only a real ban
  // costs a read of the file.
  if (!place || index_.is_exception(*place)) return std::nullopt;
  // The two extra bytes leave room for CR LF after a line of the greatest length. Near the end of
  // the file the read gives less, and bytes shrinks to fit.
  std::string bytes(kLongestBanLine + 2, '\0');
  bytes.resize(file_->read_at(offsets_[*place], bytes.data(), bytes.size()));
  // find gives npos when there is no LF, which min turns into the full size: the last line may
  // lack a line end.
  bytes.resize(std::min(bytes.size(), bytes.find('\n')));
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();  // as BanLineReader gives a line
  std::optional<BanLine> line = parse_ban_line(bytes, line_numbers_[*place]);
  if (!line) throw RaisedError(error_number::kInputPastEnd, 0, path_);  // the file changed in place
  return line;
}

BanFile::BanFile(FileSystem& files, std::optional<std::string> named, Clock clock)
    : files_(files), named_(std::move(named)), clock_(std::move(clock)) {}

// An empty std::function throws when called, so it is tested first.
BanClock::time_point BanFile::now() const { return clock_ ? clock_() : BanClock::now(); }

std::string BanFile::path_for_list(const std::string& list_path) const {
  if (named_ && !named_->empty()) return *named_;
  const std::string directory = folder_of(list_path);
  // When the folder holds no such name in any case, the plain kBanFileName is used, which is the
  // path where add_line will make the file.
  return path_in(directory, files_.find_any_case(directory, kBanFileName).value_or(kBanFileName));
}

void BanFile::visit_lines(const std::string& path, const std::function<bool(const BanLine&)>& visit) const {
  const std::unique_ptr<File> file = opened_if_there(files_, path);
  if (!file) return;
  each_line(*file, path, [&](std::string_view line, const BanLineReader& reader) {
    const std::optional<BanLine> parsed = parse_ban_line(line, reader.line_number());
    // A comment or blank line answers true to keep the scan going; only visit can stop it early.
    return !parsed || visit(*parsed);
  });
  file->close();
}

std::vector<BanLine> BanFile::read_lines(const std::string& path) const {
  std::vector<BanLine> lines;
  visit_lines(path, [&](const BanLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

std::optional<BanLine> BanFile::ban_for(const std::string& list_path, std::string_view number) const {
  // The time is taken once, so that all lines are judged at the same moment.
  const BanClock::time_point at = now();
  const std::string digits = number_digits(number);
  std::optional<BanLine> ban;
  visit_lines(path_for_list(list_path), [&](const BanLine& line) {
    // An expired line counts as absent, so an expired exception no longer shields a number from a
    // ban below it.
    if (ban_line_expired(line, at)) return true;
    if (!pattern_matches(line.matched, number) && !pattern_matches(line.matched, digits)) return true;
    // With !900555^ above 900^, the number 9005550100 stops at the exception with ban still empty,
    // while 9005560100 passes it and is banned by the second line.
    if (!line.exception) ban = line;
    return false;  // this line decides
  });
  return ban;
}

BanMatcher BanFile::matcher(const std::string& path) const {
  BanMatcher matcher;
  matcher.path_ = path;
  matcher.file_ = opened_if_there(files_, path);
  // With no file the index stays empty, so ban_for finds no place and does not reach the null
  // file_.
  if (!matcher.file_) return matcher;
  const BanClock::time_point at = now();
  each_line(*matcher.file_, path, [&](std::string_view text, const BanLineReader& reader) {
    const std::optional<BanLine> line = parse_ban_line(text, reader.line_number());
    if (!line || ban_line_expired(*line, at)) return true;
    // The index and both vectors must grow together: the place that first_match gives is used as
    // the subscript into offsets_ and line_numbers_. Expiry is judged only here, so a line that
    // expires later still bans through this matcher.
    matcher.index_.add(*line);
    matcher.offsets_.push_back(reader.line_offset());
    matcher.line_numbers_.push_back(reader.line_number());
    return true;
  });
  return matcher;
}

BanAdded BanFile::add_line(const std::string& path, const NewBan& ban,
                           std::optional<std::chrono::milliseconds> wait_limit, LockWaitWatcher* watcher) const {
  const std::unique_ptr<FileReplacement> replacement =
      replacement_made_if_missing(files_, path, wait_limit, watcher);
  // Read after the lock is got, since the wait may be long: expiry is judged and t= written by the
  // time of the change.
  const BanClock::time_point at = now();
  // The new pattern is parsed like a line of the file, so that the comparisons below are between
  // like forms. It has no line number yet, hence 0.
  const std::optional<BanLine> wanted = parse_ban_line(ban.pattern, 0);
  if (!wanted) throw RaisedError(error_number::kIllegalFunctionCall);
  BanAdded added;
  bool lf_alone = false;
  bool ends_with_line_end = true;
  BanLineReader reader(replacement->current(), path);
  std::string_view text;
  std::string_view with_end;
  while (reader.next(text, with_end)) {
    const std::optional<BanLine> line = parse_ban_line(text, reader.line_number());
    // An expired line does not count as present, so a ban that has run out can be added anew while
    // its old line is still there.
    if (!line || ban_line_expired(*line, at)) continue;
    if (same_ban_key(ban_key(*line), ban_key(*wanted))) {
      // This returns even if a covering line was noted further up: kPresent takes precedence over
      // kNeverDecides, and earlier then names the line with the same key.
      added.outcome = BanAdded::Outcome::kPresent;
      added.earlier = line;
      return added;
    }
    // A line added at the top has none before it, so nothing can cover it. Otherwise 900^ without
    // expiry covers 900555^, whether it bans or excepts, but a 900^ that expires sooner does not,
    // because the new line would decide afterwards. The scan goes on after a cover is found, since
    // the same key may still follow.
    if (!ban.first && !added.earlier && pattern_covers(line->matched, wanted->matched) &&
        outlives(*line, ban.expiry))
      added.earlier = line;
  }
  // Asked only after the loop has read to the end, because how the last line ends is not known
  // sooner.
  lf_alone = reader.lf_alone();
  ends_with_line_end = reader.ends_with_line_end();
  if (added.earlier) {
    added.outcome = BanAdded::Outcome::kNeverDecides;
    return added;
  }
  const std::string line_end = lf_alone ? "\n" : "\r\n";
  added.line = written_line(ban, at);
  const std::string new_line = added.line + line_end;
  replacement->replace([&](File& out) {
    // A byte order mark stays the file's first bytes: after the new first
    // line it would be part of the old first line's pattern.
    std::uint64_t copied_from = 0;
    if (ban.first) {
      std::string start(kByteOrderMark.size(), '\0');
      // A file shorter than the mark shrinks start, the comparison fails, and the copy begins at
      // offset 0.
      start.resize(replacement->current().read_at(0, start.data(), start.size()));
      if (start == kByteOrderMark) {
        out.write(start.data(), start.size());
        copied_from = start.size();
      }
      out.write(new_line.data(), new_line.size());
    }
    copy_all(replacement->current(), out, copied_from);
    if (ban.first) return;
    // An unfinished last line is closed first, or the new pattern would become part of it. A line
    // put at the top does not need this, and the old ending then stays as it was.
    if (!ends_with_line_end) out.write(line_end.data(), line_end.size());
    out.write(new_line.data(), new_line.size());
  });
  return added;
}

namespace {

// Rewrites path without the lines that go() picks; once the new file is in
// place calls removed with each of them. A missing file has none.
std::size_t remove_where(FileSystem& files, const std::string& path,
                         std::optional<std::chrono::milliseconds> wait_limit, LockWaitWatcher* watcher,
                         const std::function<bool(const BanLine&)>& go,
                         const std::function<void(const BanLine&)>& removed) {
  std::unique_ptr<FileReplacement> replacement;
  try {
    replacement =
        std::make_unique<FileReplacement>(files, path, wait_limit, FileReplacement::WhenMissing::kFail, watcher);
  } catch (const RaisedError& error) {
    if (error.number() == error_number::kFileNotFound) return 0;
    throw;
  }
  File& current = replacement->current();
  // Only line numbers are held, not the lines, so removing very many lines still takes little
  // memory.
  std::vector<long> going;
  each_line(current, path, [&](std::string_view text, const BanLineReader& reader) {
    const std::optional<BanLine> line = parse_ban_line(text, reader.line_number());
    if (line && go(*line)) going.push_back(line->line_number);
    return true;
  });
  if (going.empty()) return 0;
  replacement->replace([&](File& out) { copy_without(current, path, going, out); });
  // removed is called in a further pass over the old contents, after replace() has returned: if
  // that raises, no line is reported as gone. going is not empty here, so *next can be read.
  auto next = going.begin();
  each_line(current, path, [&](std::string_view text, const BanLineReader& reader) {
    if (reader.line_number() != *next) return true;
    // The same text gave a BanLine in the first pass, so the result can be used without a test.
    removed(*parse_ban_line(text, reader.line_number()));
    // The pass stops at the last removed line, which also keeps *next from being read at the end
    // of going.
    return ++next != going.end();
  });
  return going.size();
}

}  // namespace

std::vector<BanLine> BanFile::remove_lines(const std::string& path, std::string_view pattern,
                                           std::optional<std::chrono::milliseconds> wait_limit,
                                           LockWaitWatcher* watcher) const {
  std::vector<BanLine> removed;
  // Every line with the key goes, duplicates and expired ones included; 900^ leaves !900^ in
  // place, as their keys differ.
  remove_where(
      files_, path, wait_limit, watcher, [&](const BanLine& line) { return same_ban_key(ban_key(line), pattern); },
      [&](const BanLine& line) { removed.push_back(line); });
  return removed;
}

std::size_t BanFile::prune_lines(const std::string& path, std::optional<std::chrono::milliseconds> wait_limit,
                                 LockWaitWatcher* watcher,
                                 const std::function<void(const BanLine&)>& removed) const {
  // Taken before the wait for the lock, so a line that expires during the wait stays until the
  // next prune.
  const BanClock::time_point at = now();
  return remove_where(
      files_, path, wait_limit, watcher, [&](const BanLine& line) { return ban_line_expired(line, at); }, removed);
}

std::optional<std::string> ban_pattern_refusal(std::string_view pattern) {
  std::optional<BanLine> parsed = parse_ban_line(pattern, 1);
  if (!parsed) {
    // Blanks are passed over only to choose the message: "  ;x" is reported as a comment, while
    // blanks alone or a lone '!' are reported as empty.
    std::string_view start = pattern;
    while (!start.empty() && (start.front() == ' ' || start.front() == '\t')) start.remove_prefix(1);
    return std::string(start.empty() || start.front() != ';' ? "it is empty" : "it begins with ';', a comment");
  }
  for (char c : pattern) {
    if (c == '\t') return std::string("it holds a TAB, which begins the reason");
    if (c == '\r' || c == '\n') return std::string("it holds a line end");
  }
  // The dates and the reason share the line with the pattern, so half the greatest length is left
  // for them; a pattern of exactly half still passes.
  if (pattern.size() > kLongestBanLine / 2) return std::string("it is longer than a ban line may be");
  return std::nullopt;
}

}  // namespace dg
