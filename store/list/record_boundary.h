#pragma once
// A point of the list where a record ends and the next one may begin,
// with what the field reading rules still owe the line end there (the line
// feeds after a CR are skipped by the next read).
#include <cstdint>

namespace dg {

struct RecordBoundary {
  enum class LineEndOwed : unsigned char {
    kNone,
    kLineFeeds,             // the line ended with CR: LFs after it belong to it
    kOneMoreThenLineFeeds,  // it ended with LF: one CR or LF, then LFs
  };
  std::uint64_t offset = 0;
  LineEndOwed line_end = LineEndOwed::kNone;
};

}  // namespace dg
