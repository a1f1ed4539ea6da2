/*
 * Joins two sources into one run of bytes, the file below whole_end_ and tail_ in memory from
 * there on, with read, read_at and size all falling back to the plain file when same_list says no.
 */
#include "store/list/repaired_view.h"

#include <algorithm>
#include <cstring>

namespace dg {

namespace {

class RepairedView final : public ForwardingFile {
 public:
  // For kPartMovedAside tail_ stays empty, so the view ends at whole_end_ and the unfinished part
  // is out of sight.
  RepairedView(std::unique_ptr<File> list, const EndRepair& repair)
      : ForwardingFile(std::move(list)),
        whole_end_(repair.offset),
        tail_(repair.kind == EndRepair::Kind::kLineEndAdded ? repair.completed_record : std::string()),
        looked_at_(repair.list) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = read_at(position_, buffer, size);
    position_ += count;
    return count;
  }
  // One call does not cross the join: with whole_end_ 100 and a 20-byte tail_, 50 bytes asked at
  // 90 give 10, at 100 give 20, at 120 give 0. A short count is therefore not yet the end.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (!same_list()) return target().read_at(offset, buffer, size);
    if (offset < whole_end_) {
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, whole_end_ - offset));
      return target().read_at(offset, buffer, wanted);
    }
    const std::uint64_t in_tail = offset - whole_end_;
    if (in_tail >= tail_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(size, tail_.size() - static_cast<std::size_t>(in_tail));
    std::memcpy(buffer, tail_.data() + in_tail, count);
    return count;
  }
  std::uint64_t size() override { return same_list() ? whole_end_ + tail_.size() : target().size(); }

 private:
  // A list renamed over since the repair was found (a removal, an edit) is
  // read as it stands: the offsets are another file's.
  bool same_list() {
    // Decided once and kept, so that size and later reads agree; a repair without an identity
    // counts as this list's.
    if (!same_list_) same_list_ = !looked_at_ || target().identity() == looked_at_;
    return *same_list_;
  }

  std::uint64_t whole_end_;
  std::string tail_;
  std::optional<FileIdentity> looked_at_;
  std::optional<bool> same_list_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<File> repaired_view(std::unique_ptr<File> list, const EndRepair& repair) {
  return std::make_unique<RepairedView>(std::move(list), repair);
}

}  // namespace dg
