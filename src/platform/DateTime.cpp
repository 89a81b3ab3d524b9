/*
 * Computes a date's weekday with 0 for Sunday; a month outside 1 to 12 indexes the table as
 * January, and a negative remainder wraps into 0 to 6.
 */
#include "platform/DateTime.h"

namespace lz {

int weekdayOf(const DateTime& moment) {
  // Sakamoto's method.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = moment.year - (moment.month < 3 ? 1 : 0);
  int m = moment.month >= 1 && moment.month <= 12 ? moment.month : 1;
  int w = (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + moment.day) % 7;
  return w < 0 ? w + 7 : w;
}

}  // namespace lz
