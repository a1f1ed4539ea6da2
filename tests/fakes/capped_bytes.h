#pragma once
// A byte source that hands out its text at most cap bytes a read (0: all
// it is asked for), so that a reader is seen to give the same whatever
// size of read its source answers.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "interchange/byte_source.h"

namespace dg::testing {

class CappedBytes final : public ByteSource {
 public:
  explicit CappedBytes(std::string text, std::size_t cap = 0) : text_(std::move(text)), cap_(cap) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t count = std::min(size, text_.size() - at_);
    if (cap_ != 0) count = std::min(count, cap_);
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t cap_;
  std::size_t at_ = 0;
};

}  // namespace dg::testing
