#pragma once
// Which texts a command-line run may put on the list. The full-screen Add
// takes up to 255 printable characters per line and a number of exactly
// 10; the command line takes the same lengths and refuses only the bytes
// that would break the list: CR and LF (a record is three lines) and
// Ctrl-Z (it ends the list's data wherever it stands).
#include <optional>
#include <string>
#include <string_view>

#include "store/phone_record.h"

namespace dg {

// Why the record cannot be stored ("the number must be 10 characters, not
// 12"), or nothing when it can.
std::optional<std::string> record_refusal(const PhoneRecord& record);

// A warning naming the fields of the record the list cannot hold exactly,
// or nothing when it holds them all as given.
std::optional<std::string> alteration_warning(const PhoneRecord& record);

}  // namespace dg
