/*
 * Finds the ban file that belongs to a phone list, looks numbers up in it, and adds or removes its
 * lines. A lookup reads the whole file into memory, parses it line by line and leaves the verdict
 * to banning_line. A change opens a FileReplacement first and reads its current() file, so that
 * the decision and the new contents rest on the same bytes, which then go to replace() in one
 * piece. A change that proves needless returns without calling replace().
 */
#include "store/ban_file.h"

#include <memory>

#include "base/path_text.h"
#include "platform/raised_error.h"
#include "store/file_replacement.h"

namespace dg {

namespace {

// The whole file, read where it stands (a file opened for appending too).
std::string whole_file(File& file) {
  // Each read starts at the number of bytes gathered so far; a short read just leads to another,
  // and only a count of 0 ends the loop.
  std::string bytes;
  char block[16 * 1024];
  for (;;) {
    const std::size_t count = file.read_at(bytes.size(), block, sizeof block);
    if (count == 0) return bytes;
    bytes.append(block, count);
  }
}

// Calls visit(line, its bytes with the line end) for each line of bytes.
template <typename Visit>
void for_each_line(std::string_view bytes, Visit&& visit) {
  // For "a\r\nb" visit gets ("a\r", "a\r\n", 1) and then ("b", "b", 2). The CR is left for
  // parse_ban_line to drop, and the pieces with their ends join up to exactly the bytes given,
  // which remove_lines relies on.
  long number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
    visit(line, bytes.substr(0, length), ++number);
    bytes.remove_prefix(length);
  }
}

void write_all(File& out, const std::string& bytes) { out.write(bytes.data(), bytes.size()); }

}  // namespace

BanFile::BanFile(FileSystem& files, std::optional<std::string> named) : files_(files), named_(std::move(named)) {}

std::string BanFile::path_for_list(const std::string& list_path) const {
  if (named_ && !named_->empty()) return *named_;
  const std::string directory = folder_of(list_path);
  return path_in(directory, files_.find_any_case(directory, kBanFileName).value_or(kBanFileName));
}

std::vector<BanLine> BanFile::read_lines(const std::string& path) const {
  std::unique_ptr<File> file;
  try {
    file = files_.open_for_reading(path);
  } catch (const RaisedError& error) {
    // Only an absent file counts as an empty list. Other errors go on to the caller, since an
    // unreadable file taken for an empty one would let every number through.
    if (error.number() == error_number::kFileNotFound) return {};
    throw;
  }
  const std::string bytes = whole_file(*file);
  file->close();
  std::vector<BanLine> lines;
  for_each_line(bytes, [&](std::string_view line, std::string_view, long number) {
    if (auto parsed = parse_ban_line(line, number)) lines.push_back(std::move(*parsed));
  });
  return lines;
}

std::optional<BanLine> BanFile::ban_for(const std::string& list_path, std::string_view number) const {
  const std::vector<BanLine> lines = read_lines(path_for_list(list_path));
  const BanLine* ban = banning_line(lines, number);
  if (ban == nullptr) return std::nullopt;
  // ban points into lines, which ends with this call, so the line is returned as a copy.
  return *ban;
}

std::optional<std::string> BanFile::add_line(const std::string& path, std::string_view pattern,
                                             std::string_view reason,
                                             std::optional<std::chrono::milliseconds> wait_limit,
                                             LockWaitWatcher* watcher) const {
  FileReplacement replacement(files_, path, wait_limit, FileReplacement::WhenMissing::kCreateEmpty, watcher);
  std::string bytes = whole_file(replacement.current());
  bool present = false;
  for_each_line(bytes, [&](std::string_view line, std::string_view, long number) {
    std::optional<BanLine> parsed = parse_ban_line(line, number);
    // ban_key puts '!' before an exception, so 900^ in the file does not stop !900^ from being
    // added.
    present = present || (parsed && same_ban_key(ban_key(*parsed), pattern));
  });
  if (present) return std::nullopt;
  const std::size_t first_line_end = bytes.find('\n');
  // The first line decides for the whole file. In "a\r\n" the byte before the LF is a CR, so CR LF
  // is used, as it is when there is no LF at all; an LF at offset 0 has nothing before it and
  // counts as LF alone.
  const bool lf_alone =
      first_line_end != std::string::npos && (first_line_end == 0 || bytes[first_line_end - 1] != '\r');
  const std::string line_end = lf_alone ? "\n" : "\r\n";
  // Without this the new pattern would run on from an unfinished last line and alter that line's
  // ban.
  if (!bytes.empty() && bytes.back() != '\n') bytes += line_end;
  std::string line(pattern);
  if (!reason.empty()) line += "\t" + std::string(reason);
  bytes += line + line_end;
  replacement.replace([&](File& out) { write_all(out, bytes); });
  return line;
}

std::vector<BanLine> BanFile::remove_lines(const std::string& path, std::string_view pattern,
                                           std::optional<std::chrono::milliseconds> wait_limit,
                                           LockWaitWatcher* watcher) const {
  std::unique_ptr<FileReplacement> replacement;
  try {
    replacement =
        std::make_unique<FileReplacement>(files_, path, wait_limit, FileReplacement::WhenMissing::kFail, watcher);
  } catch (const RaisedError& error) {
    // kFail, not kCreateEmpty, is asked for above, so that removing from an absent file ends here
    // and makes no file.
    if (error.number() == error_number::kFileNotFound) return {};
    throw;
  }
  const std::string bytes = whole_file(replacement->current());
  std::string kept;
  std::vector<BanLine> removed;
  for_each_line(bytes, [&](std::string_view line, std::string_view with_end, long number) {
    std::optional<BanLine> parsed = parse_ban_line(line, number);
    if (parsed && same_ban_key(ban_key(*parsed), pattern)) {
      removed.push_back(std::move(*parsed));
    } else {
      kept += with_end;
    }
  });
  if (!removed.empty()) replacement->replace([&](File& out) { write_all(out, kept); });
  return removed;
}

std::optional<std::string> ban_pattern_refusal(std::string_view pattern) {
  std::optional<BanLine> parsed = parse_ban_line(pattern, 1);
  if (!parsed)
    return std::string(pattern.empty() || pattern.front() != ';' ? "it is empty"
                                                                 : "it begins with ';', a comment");
  // 900<TAB>x parses well, as 900 with a reason, so TABs and line ends have to be looked for in
  // the text itself.
  for (char c : pattern) {
    if (c == '\t') return std::string("it holds a TAB, which begins the reason");
    if (c == '\r' || c == '\n') return std::string("it holds a line end");
  }
  return std::nullopt;
}

}  // namespace dg
