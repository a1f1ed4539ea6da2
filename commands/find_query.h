#pragma once
// What the Find command looks for: the digits typed, searched for in each
// record's number read on its digits alone (so "555-010-1234",
// "(555) 0101234" and "5550101234" are one number), and the whole text
// typed, searched for in the real name and the handle without regard to
// letter case. A record matches when either search hits. A query without
// digits searches names and handles only. The rule itself lives with the
// list's bulk scan (store/list/record_filter.h), which applies it.
#include <string_view>

#include "store/list/phone_record.h"
#include "store/list/record_filter.h"

namespace dg {

class FindQuery {
 public:
  explicit FindQuery(std::string_view typed) : filter_(RecordFilter::find(typed)) {}

  // Allocates nothing and never fails.
  bool matches(const PhoneRecord& record) const { return filter_.accepts(record); }
  const std::string& digits() const { return filter_.digits(); }
  const RecordFilter& filter() const { return filter_; }

 private:
  RecordFilter filter_;
};

}  // namespace dg
