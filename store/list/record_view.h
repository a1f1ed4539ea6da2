#pragma once
// A record's three fields as they lie in the read buffer, for scans that
// look at every record without copying it.
#include <string_view>

#include "store/list/phone_record.h"

namespace dg {

struct RecordView {
  std::string_view number;
  std::string_view real_name;
  std::string_view handle;

  static RecordView of(const PhoneRecord& record) { return {record.number, record.real_name, record.handle}; }
  PhoneRecord copy() const { return {std::string(number), std::string(real_name), std::string(handle)}; }
};

}  // namespace dg
