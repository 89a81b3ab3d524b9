#pragma once

#include <compare>

namespace lz {

// A local calendar moment as the program shows and stores it (no time zone).
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const DateTime&) const = default;
};

// Day of the week, 0 = Sunday.
int weekdayOf(const DateTime& moment);

}  // namespace lz
