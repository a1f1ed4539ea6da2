/*
 * Turns the text of a ban file date into a point on the ban clock and back. Parsing first splits
 * the text into civil fields and refuses any out of range; a date with an offset then goes through
 * plain day arithmetic, one without goes through mktime and the local zone. Writing uses local
 * time and puts the offset on, so reading that text back does not depend on the zone.
 */
#include "store/bans/ban_file_dates.h"

#include <cstdio>
#include <ctime>

namespace dg {

namespace {

// The number the digits of text[at, at + count) spell, or -1.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  // A field cut short answers -1 just as a non-digit does. That lies below the least value
  // civil_of allows for any field, so its range tests catch both.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes kDays; civil_of tests it before calling.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

// The clock counts nanoseconds in 64 bits, which reach into 2262: a later
// date is not one it can hold, so it is read as no date at all.
constexpr int kLastYear = 2199;

struct Civil {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<int> offset_minutes;  // none: local time
};

std::optional<Civil> civil_of(std::string_view text) {
  Civil civil;
  civil.year = digits_at(text, 0, 4);
  civil.month = digits_at(text, 4, 2);
  civil.day = digits_at(text, 6, 2);
  if (civil.year < 1970 || civil.year > kLastYear || civil.month < 1 || civil.month > 12 || civil.day < 1 ||
      civil.day > days_in_month(civil.year, civil.month))
    return std::nullopt;
  // A date alone keeps the zero hour, minute and second, and no offset.
  if (text.size() == 8) return civil;
  if (text.size() < 15 || (text[8] != 'T' && text[8] != 't')) return std::nullopt;
  civil.hour = digits_at(text, 9, 2);
  civil.minute = digits_at(text, 11, 2);
  civil.second = digits_at(text, 13, 2);
  // Second 60 is let in for a leap second; the sums that follow carry it into the next minute.
  if (civil.hour < 0 || civil.hour > 23 || civil.minute < 0 || civil.minute > 59 || civil.second < 0 ||
      civil.second > 60)
    return std::nullopt;
  const std::string_view zone = text.substr(15);
  if (zone.empty()) return civil;
  if (zone == "Z" || zone == "z") {
    civil.offset_minutes = 0;
    return civil;
  }
  if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  const int hours = digits_at(zone, 1, 2);
  const int minutes = digits_at(zone, 3, 2);
  if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) return std::nullopt;
  // The sign covers hours and minutes together: -0330 is -(3 * 60 + 30) = -210.
  civil.offset_minutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  return civil;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long days_from_epoch(int year, int month, int day) {
  // Years are counted from March, so that a leap day falls at the end of its year.
  const int y = month <= 2 ? year - 1 : year;
  const long era = y / 400;
  const long year_of_era = y - era * 400;
  const long day_of_year = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 2000-03-01 has era 5 and day_of_era 0: 5 * 146097 - 719468 = 11017 days.
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::optional<BanClock::time_point> parse_ban_date(std::string_view text) {
  const std::optional<Civil> civil = civil_of(text);
  if (!civil) return std::nullopt;
  if (!civil->offset_minutes) {
    std::tm local{};
    local.tm_year = civil->year - 1900;
    local.tm_mon = civil->month - 1;
    local.tm_mday = civil->day;
    local.tm_hour = civil->hour;
    local.tm_min = civil->minute;
    local.tm_sec = civil->second;
    local.tm_isdst = -1;  // the zone's rule for that day decides
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return BanClock::from_time_t(seconds);
  }
  // Local time is ahead of UTC by the offset, so it is subtracted: 02:37 at +0100 is 01:37 UTC.
  const long long seconds = days_from_epoch(civil->year, civil->month, civil->day) * 86400LL +
                            civil->hour * 3600LL + civil->minute * 60LL + civil->second -
                            *civil->offset_minutes * 60LL;
  return BanClock::time_point(std::chrono::seconds(seconds));
}

std::string ban_date_text(BanClock::time_point when) {
  const std::time_t seconds = BanClock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  const long offset = local.tm_gmtoff / 60;
  // The sign is printed apart, or -210 minutes would give both the hours and the minutes a minus
  // of their own.
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%c%02ld%02ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return text;
}

}  // namespace dg
