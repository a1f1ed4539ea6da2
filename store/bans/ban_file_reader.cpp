/*
 * Hands out lines from a sliding buffer: next() looks for an LF in the bytes not yet given out and
 * has refill() add a block until one turns up or the file ends. A line given out stays in the
 * buffer until a later refill erases it, which is why its views last only until the next call.
 */
#include "store/bans/ban_file_reader.h"

namespace dg {

namespace {

constexpr std::size_t kBlock = std::size_t{64} * 1024;

std::size_t content_length(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
}

}  // namespace

BanLineReader::BanLineReader(File& file, std::string path, std::uint64_t start)
    : file_(file), path_(std::move(path)), read_to_(start), line_offset_(start) {}

bool BanLineReader::refill() {
  if (at_end_) return false;
  buffer_.erase(0, consumed_);
  consumed_ = 0;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kBlock);
  const std::size_t count = file_.read_at(read_to_, buffer_.data() + had, kBlock);
  buffer_.resize(had + count);
  read_to_ += count;
  // Only a read of no bytes marks the end; a short one does not.
  if (count == 0) at_end_ = true;
  return count != 0;
}

bool BanLineReader::next(std::string_view& line, std::string_view& with_end) {
  std::size_t searched = 0;  // bytes past consumed_ known to hold no LF
  for (;;) {
    const std::string_view rest = std::string_view(buffer_).substr(consumed_);
    const std::size_t lf = rest.find('\n', searched);
    if (lf != std::string_view::npos) {
      line = rest.substr(0, lf);
      with_end = rest.substr(0, lf + 1);
      if (!line_end_seen_) {
        line_end_seen_ = true;
        lf_alone_ = lf == 0 || rest[lf - 1] != '\r';
      }
      break;
    }
    // Without its LF the line may still end in the CR of a CR LF.
    if (rest.size() > kLongestBanLine + 1) throw BanLineTooLong(path_, line_number_ + 1);
    // The offset counts from consumed_, so it still holds after refill moves the unread bytes to
    // the front.
    searched = rest.size();
    if (refill()) continue;
    const std::string_view last = std::string_view(buffer_).substr(consumed_);  // refill moved the bytes
    if (last.empty()) return false;
    line = with_end = last;
    ends_with_line_end_ = false;
    break;
  }
  if (content_length(line) > kLongestBanLine) throw BanLineTooLong(path_, line_number_ + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The unread bytes end at read_to_, so this must be worked out before consumed_ passes the line.
  line_offset_ = read_to_ - (buffer_.size() - consumed_);
  consumed_ += with_end.size();
  ++line_number_;
  return true;
}

}  // namespace dg
