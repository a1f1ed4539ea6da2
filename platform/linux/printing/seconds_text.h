#pragma once
// A decimal number of seconds ("5", "0.25", "1.5e1") as whole
// milliseconds, read exactly and the same whatever the locale's decimal
// point. Integer arithmetic only: a floating-point parse would bring the
// maths library into every start of the program for one setting.
#include <chrono>
#include <optional>
#include <string_view>

namespace dg {

// The milliseconds in text (digits with at most one point, at least one
// digit, then optionally e or E, a sign and digits), cut down to a whole
// millisecond but never below 1 for a value above 0. None when text is not
// such a number, is 0, or is more than limit.
std::optional<std::chrono::milliseconds> milliseconds_in_seconds_text(std::string_view text,
                                                                      std::chrono::milliseconds limit);

}  // namespace dg
