/*
 * Sorts the rows of an ItemListData by one column and turns cell texts into the keys it compares.
 * keysOf computes every row's key once. Text goes through utf8ToGb18030 and is upper-cased unless
 * the sort is case-sensitive; numbers come from numberSortKey, and date-times from
 * dateTimeSortKey, which parses with parseOleDate on top of numbersIn and a civil-date day count.
 * sortList sorts an index permutation by these keys, reverses each run of equal keys, then moves
 * the rows into the new order and bumps the list's revision.
 */
#include "workspace/ListSort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <variant>

#include "platform/TextCodec.h"

namespace lz {
namespace {

// Numeric keys closer than this compare equal, so they count as a tie and land in one reversed
// run.
constexpr double kNumberTolerance = 1e-7;

std::string textSortKey(const std::string& text, bool caseSensitive) {
  // Keys compare as the bytes of the program's code page, so Chinese names order as they did.
  std::string key = utf8ToGb18030(text);
  // Only the first byte of each character is tested, because the loop steps by gb18030CharLength.
  // Trail bytes of multi-byte characters can lie in the a..z range and must stay untouched.
  if (!caseSensitive)
    for (std::size_t i = 0; i < key.size(); i += gb18030CharLength(key, i))
      if (key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 'a' + 'A');
  return key;
}

// Days since 1970-01-01 in the Gregorian calendar. The year is shifted to start in March, so the
// leap day falls last, and days are counted in 400-year eras of 146097 days. Example: 1970-01-01
// gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool isLeap(long long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12; parseOleDate checks the month range before calling this.
int daysInMonth(long long y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Collects each run of decimal digits as one number. A run longer than 8 digits empties the
// result, which parseOleDate then rejects. Example: "2024/3/5 14:07" gives {2024, 3, 5, 14, 7}.
std::vector<long long> numbersIn(const std::string& text) {
  std::vector<long long> numbers;
  long long current = -1;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      current = (current < 0 ? 0 : current) * 10 + (ch - '0');
      if (current > 99999999) return {};
    } else if (current >= 0) {
      numbers.push_back(current);
      current = -1;
    }
  }
  if (current >= 0) numbers.push_back(current);
  return numbers;
}

// The OLE day number of a date-time text such as "2024-03-05 14:07:09", "2024/3/5",
// "2024年03月05日 14时07分" or a time alone ("14:07:09"); nullopt when it is none.
std::optional<double> parseOleDate(const std::string& text) {
  const std::vector<long long> n = numbersIn(text);
  const std::size_t firstDigit = text.find_first_of("0123456789");
  const std::size_t afterFirst =
      firstDigit == std::string::npos ? firstDigit : text.find_first_not_of("0123456789", firstDigit);
  // A first number followed by ':' or by the three UTF-8 bytes of "时" marks a time alone, even
  // when three or more numbers follow.
  const bool startsWithTime =
      afterFirst != std::string::npos && (text[afterFirst] == ':' || text.compare(afterFirst, 3, "时") == 0);
  const bool hasDate = n.size() >= 3 && !startsWithTime;
  // Without a date, the day is the epoch itself, so a time alone yields only the fraction of a
  // day.
  long long y = 1899, mo = 12, d = 30;
  std::size_t next = 0;
  if (hasDate) {
    y = n[0], mo = n[1], d = n[2];
    next = 3;
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, static_cast<int>(mo))) return std::nullopt;
  } else if (n.size() < 2 || !startsWithTime) {
    return std::nullopt;
  }
  // Missing time parts count as 0, and numbers past the seconds are ignored. Example: "14:07:09"
  // gives 50829/86400, about 0.5883.
  long long h = next < n.size() ? n[next] : 0;
  long long mi = next + 1 < n.size() ? n[next + 1] : 0;
  long long s = next + 2 < n.size() ? n[next + 2] : 0;
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  const long long days =
      daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - daysFromCivil(1899, 12, 30);
  // Example: day -1 at 06:00 gives -1.25 rather than -0.75.
  const double fraction = static_cast<double>(h * 3600 + mi * 60 + s) / 86400.0;
  // OLE dates before the epoch keep a negative day with a positive time of day.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

using SortKey = std::variant<std::string, double>;

// Both keys must hold the same alternative. keysOf builds strings only for text sorts and doubles
// otherwise, so the std::get matches.
int compareKeys(const SortKey& a, const SortKey& b) {
  if (const auto* text = std::get_if<std::string>(&a)) {
    const int c = text->compare(std::get<std::string>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const double difference = std::get<double>(a) - std::get<double>(b);
  return difference < -kNumberTolerance ? -1 : (difference > kNumberTolerance ? 1 : 0);
}

// Keys are built once up front, so the sort compares stored values instead of parsing texts on
// each comparison.
std::vector<SortKey> keysOf(const ItemListData& list, std::size_t column, bool caseSensitive, int type) {
  std::vector<SortKey> keys;
  keys.reserve(list.rows.size());
  for (const auto& row : list.rows) {
    const std::string& text = row.text(column);
    // For number and date-time sorts, a stored key for this column wins over the text; text sorts
    // always use the text.
    if (type != kSortText && column < row.sortKeys.size() && row.sortKeys[column])
      keys.emplace_back(*row.sortKeys[column]);
    else if (type == kSortText)
      keys.emplace_back(textSortKey(text, caseSensitive));
    else if (type == kSortDateTime)
      keys.emplace_back(dateTimeSortKey(text));
    else
      keys.emplace_back(numberSortKey(text));
  }
  return keys;
}

}  // namespace

double numberSortKey(const std::string& text) {
  std::size_t pos = text.find_first_not_of(" \t");
  if (pos == std::string::npos) return 0;
  // from_chars accepts a leading '-' but not '+', so '+' is skipped here, and anything after the
  // number is ignored. Example: " +12.5kg" gives 12.5 and "abc" gives 0.
  if (text[pos] == '+') ++pos;
  double value = 0;
  auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

int folderColumnSortType(int column) {
  switch (column) {
    case 1:
    case 2:
      return kSortDateTime;
    case 3:
      return kSortReal;
    case 4:
      return kSortInteger;
    default:
      return kSortText;
  }
}

double dateTimeSortKey(const std::string& text) {
  double v = parseOleDate(text).value_or(0.0);
  v = std::clamp(v, -657434.0, 2958465.0);
  // Example: -1.25 (day -1, 06:00) becomes 2*(-1)+1.25 = -0.75, so within a negative day a later
  // time gives a larger key.
  if (v < 0) v = 2 * std::trunc(v) - v;
  return v;
}

std::string sortList(ItemListData& list, int column, bool ascending, bool caseSensitive, int type) {
  if (list.mode != ItemViewMode::Detail) return kSortNotReport;
  // The column must index an existing column; with no columns, every column index fails.
  if (column < 0 || column > static_cast<int>(list.columns.size()) - 1) return kSortBadColumn;
  if (type != kSortInteger && type != kSortReal && type != kSortDateTime && type != kSortText) return kSortBadType;

  const std::vector<SortKey> keys = keysOf(list, static_cast<std::size_t>(column), caseSensitive, type);
  std::vector<std::size_t> order(list.rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices leaves the rows in place until the order is final. The stable sort keeps tied
  // rows in their prior order, so the loop below can reverse each run exactly.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = compareKeys(keys[a], keys[b]);
    return ascending ? c < 0 : c > 0;
  });
  // The selection always took the last of several equal keys first.
  for (auto run = order.begin(); run != order.end();) {
    auto end = std::next(run);
    while (end != order.end() && compareKeys(keys[*run], keys[*end]) == 0) ++end;
    // Example: keys B (row 0), A (row 1), B (row 2) sort ascending to 1,0,2; reversing the B run
    // gives 1,2,0.
    std::reverse(run, end);
    run = end;
  }

  std::vector<ItemRow> sorted;
  sorted.reserve(order.size());
  // Each row is moved out exactly once, and the moved-from originals are then replaced by the new
  // vector.
  for (std::size_t index : order) sorted.push_back(std::move(list.rows[index]));
  list.rows = std::move(sorted);
  ++list.revision;  // the selection stays at its position, as the list kept it
  return kSortDone;
}

}  // namespace lz
