#include "platform/linux/printing/seconds_text.h"

#include <cstdint>

namespace dg {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number as digits times a power of ten; truncated: a non-zero digit
// fell beyond the digits kept.
struct Decimal {
  std::uint64_t digits = 0;
  long long power = 0;
  bool truncated = false;
};

constexpr std::uint64_t kDigitsKept = 1'000'000'000'000'000'000ULL;  // 19 digits
constexpr long long kPowerCap = 100'000;                             // past any value in range

// The digits and the point; false when there is no digit.
bool read_significand(std::string_view text, std::size_t& at, Decimal& number) {
  bool any_digit = false;
  bool after_point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (!is_digit(c)) break;
    any_digit = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number.digits < kDigitsKept) {
      number.digits = number.digits * 10 + digit;
      if (after_point) --number.power;
    } else {
      if (!after_point) ++number.power;
      if (digit != 0) number.truncated = true;
    }
  }
  return any_digit;
}

// "e" or "E", an optional sign and digits; false when they are not there.
bool read_exponent(std::string_view text, std::size_t& at, long long& exponent) {
  if (at == text.size()) return true;
  if (text[at] != 'e' && text[at] != 'E') return false;
  ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size()) return false;
  for (; at < text.size(); ++at) {
    if (!is_digit(text[at])) return false;
    if (exponent < kPowerCap) exponent = exponent * 10 + (text[at] - '0');
  }
  if (negative) exponent = -exponent;
  return true;
}

std::uint64_t power_of_ten(long long power) {
  std::uint64_t value = 1;
  for (long long i = 0; i < power; ++i) value *= 10;
  return value;
}

}  // namespace

std::optional<std::chrono::milliseconds> milliseconds_in_seconds_text(std::string_view text,
                                                                      std::chrono::milliseconds limit) {
  Decimal number;
  std::size_t at = 0;
  long long exponent = 0;
  if (!read_significand(text, at, number) || !read_exponent(text, at, exponent)) return std::nullopt;
  if (number.digits == 0) return std::nullopt;  // a truncated digit needs 19 before it
  const auto most = static_cast<std::uint64_t>(limit.count());
  // The value in milliseconds is digits times ten to this power.
  const long long power = number.power + exponent + 3;
  std::uint64_t whole = 0;
  bool fraction = number.truncated;
  if (power >= 0) {
    if (power > 19 || number.digits > most / power_of_ten(power)) return std::nullopt;
    whole = number.digits * power_of_ten(power);
  } else if (power >= -19) {
    const std::uint64_t divisor = power_of_ten(-power);
    whole = number.digits / divisor;
    fraction = fraction || number.digits % divisor != 0;
  } else {
    fraction = true;  // far below a millisecond
  }
  if (whole > most || (whole == most && fraction)) return std::nullopt;
  return std::chrono::milliseconds(whole == 0 ? 1 : static_cast<long long>(whole));
}

}  // namespace dg
