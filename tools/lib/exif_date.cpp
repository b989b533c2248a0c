/*
 * Turns a picture's EXIF date text into a checked calendar day, and such a day into ISO text.
 */
#include "tools/lib/exif_date.h"

#include <cstdio>
#include <string>

#include "tools/lib/picture_format.h"

namespace diascope {

std::optional<CaptionDate> ExifDayTaken(const uint8_t* data, size_t size) {
  // "YYYY:MM:DD HH:MM:SS", its digits already checked.
  const std::string taken = ExifDateTaken(data, size);
  if (taken.empty()) return std::nullopt;
  // "2024:05:12 10:30:00" gives 2024 from position 0, 5 from 5 and 12 from 8; the time is dropped.
  const auto number = [&taken](size_t at, size_t length) { return std::stoi(taken.substr(at, length)); };
  const CaptionDate date{uint16_t(number(0, 4)), uint8_t(number(5, 2)), uint8_t(number(8, 2))};
  if (!ValidCaptionDate(date)) return std::nullopt;
  return date;
}

std::string IsoDayText(const CaptionDate& date) {
  char day[16];
  std::snprintf(day, sizeof day, "%04u-%02u-%02u", unsigned(date.year), unsigned(date.month), unsigned(date.day));
  return day;
}

}  // namespace diascope
