#pragma once
#include <string>
#include <string_view>

namespace dg {

// The error trap's message for an error number (a colour-tagged text),
// "ERROR - Unprintable" for numbers without an entry of their own.
std::string_view error_message(int number);

// The message for an error number with other words for its condition:
// the number's tag and "ERROR - ", then condition.
std::string error_message(int number, std::string_view condition);

// The message's words without the tag and the "ERROR - " prefix, for
// reports outside the full screen ("File Not Found").
std::string_view error_condition(int number);

}  // namespace dg
