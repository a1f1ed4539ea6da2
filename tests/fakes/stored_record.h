#pragma once
// A record's bytes as the phone list holds them: number, real name and
// handle, each line ended by CR LF.
#include <string>
#include <string_view>

#include "store/list/phone_record.h"

namespace dg::testing {

std::string stored(std::string_view number, std::string_view real_name, std::string_view handle);
std::string stored(const PhoneRecord& record);

}  // namespace dg::testing
