/*
 * Tests sortList and its key parsers on small detail-view lists. listOf writes each row's original
 * index into column 1, so positions() reads back the permutation a sort produced, and every case
 * is checked as a list of indices. Rows with equal keys come out in reverse of their previous
 * order whichever way the sort runs, which several expected lists depend on. Per-row sortKeys,
 * where present, take the place of the column text for non-text sorts.
 */
#include <gtest/gtest.h>

#include "workspace/ListSort.h"

namespace lz {
namespace {

// A detail-view list whose column 0 holds `keys` and column 1 each row's original position.
ItemListData listOf(const std::vector<std::string>& keys) {
  ItemListData list;
  list.mode = ItemViewMode::Detail;
  list.columns = {{"key", 100}, {"position", 100}};
  // picture is i + 10 and itemValue is i + 20, so RowsMoveWhole can see these move with their
  // row's texts.
  for (std::size_t i = 0; i < keys.size(); ++i)
    list.rows.push_back({{keys[i], std::to_string(i)}, static_cast<int>(i) + 10, static_cast<int>(i) + 20, {}});
  return list;
}

std::vector<std::string> positions(const ItemListData& list) {
  std::vector<std::string> result;
  for (const auto& row : list.rows) result.push_back(row.text(1));
  return result;
}

TEST(SortList, Orders) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    bool ascending;
    bool caseSensitive;
    int type;
    std::vector<std::string> expected;  // original positions in the new order
  };
  // With ties reversed, "non-numbers count as 0" gives -1, then "0" (index 2) before "abc" (index
  // 0); "within 1e-7" treats both values as equal and so reverses them to 1, 0.
  const Case cases[] = {
      {"descending ignores case", {"b", "A", "c"}, false, false, kSortText, {"2", "0", "1"}},
      {"ascending ignores case", {"b", "A", "c"}, true, false, kSortText, {"1", "0", "2"}},
      {"case-sensitive bytes", {"b", "A", "c"}, true, true, kSortText, {"1", "0", "2"}},
      {"case-sensitive puts lower after upper", {"a", "B"}, true, true, kSortText, {"1", "0"}},
      {"ties reversed ascending", {"x", "x", "x"}, true, false, kSortText, {"2", "1", "0"}},
      {"ties reversed descending", {"x", "x", "x"}, false, false, kSortText, {"2", "1", "0"}},
      {"case-only ties reversed", {"a", "B", "A"}, true, false, kSortText, {"2", "0", "1"}},
      {"prefix is smaller", {"abc", "ab"}, true, false, kSortText, {"1", "0"}},
      {"Chinese in code-page order", {"张", "啊", "b"}, true, false, kSortText, {"2", "1", "0"}},
      {"numbers, not texts", {"10", "9", "100"}, true, false, kSortReal, {"1", "0", "2"}},
      {"integer type is real", {"10", "9", "100"}, false, false, kSortInteger, {"2", "0", "1"}},
      {"non-numbers count as 0", {"abc", "-1", "0"}, true, false, kSortReal, {"1", "2", "0"}},
      {"within 1e-7 is equal", {"1.00000001", "1"}, true, false, kSortReal, {"1", "0"}},
      {"date-times",
       {"2024-03-05 14:07:09", "2023-12-31 23:59:59", "2024-03-05 02:00:00"},
       true,
       false,
       kSortDateTime,
       {"1", "2", "0"}},
  };
  for (const auto& c : cases) {
    ItemListData list = listOf(c.keys);
    EXPECT_EQ(sortList(list, 0, c.ascending, c.caseSensitive, c.type), kSortDone) << c.what;
    EXPECT_EQ(positions(list), c.expected) << c.what;
  }
}

// The selection is a row index: it stays 0 after the rows swap, so it now points at the other row.
TEST(SortList, RowsMoveWhole) {
  ItemListData list = listOf({"b", "a"});
  list.selected = 0;
  sortList(list, 0);
  EXPECT_EQ(list.rows[0].text(0), "a");
  EXPECT_EQ(list.rows[0].picture, 11);
  EXPECT_EQ(list.rows[0].itemValue, 21);
  EXPECT_EQ(list.selected, 0);  // the selection stays where it was
}

// Column 2 is past the two columns, type 7 is no known type, an icon-mode list cannot be sorted,
// and an empty list sorts successfully.
TEST(SortList, StatusTexts) {
  ItemListData list = listOf({"a"});
  EXPECT_EQ(sortList(list, 2), kSortBadColumn);
  EXPECT_EQ(sortList(list, -1), kSortBadColumn);
  EXPECT_EQ(sortList(list, 0, true, false, 7), kSortBadType);
  list.mode = ItemViewMode::Icon;
  EXPECT_EQ(sortList(list, 0), kSortNotReport);
  ItemListData empty = listOf({});
  EXPECT_EQ(sortList(empty, 0), kSortDone);
}

// Keys count days from 1899-12-30 with the time of day as the fraction: 1900-01-01 12:00 is 2 days
// plus 0.5, giving 2.5.
TEST(DateTimeSortKey, OleDayNumbers) {
  EXPECT_DOUBLE_EQ(dateTimeSortKey("1899-12-30 00:00:00"), 0.0);
  EXPECT_DOUBLE_EQ(dateTimeSortKey("1900-01-01 12:00:00"), 2.5);
  // Slashes, single-digit parts and the Chinese date and time marks are all read; a time alone
  // counts from day 0.
  EXPECT_DOUBLE_EQ(dateTimeSortKey("2024/3/5"), 45356.0);
  EXPECT_DOUBLE_EQ(dateTimeSortKey("2024年03月05日 06时00分00秒"), 45356.25);
  EXPECT_DOUBLE_EQ(dateTimeSortKey("12:00:00"), 0.5);
  // Before the epoch the day counts back while the time of day still counts forward.
  EXPECT_DOUBLE_EQ(dateTimeSortKey("1899-12-29 06:00:00"), -0.75);
  EXPECT_LT(dateTimeSortKey("1899-12-29 06:00:00"), dateTimeSortKey("1899-12-29 18:00:00"));
  EXPECT_DOUBLE_EQ(dateTimeSortKey("0050-01-01"), -657434.0);  // clamped to the year 100
  // Unreadable text and an impossible date such as 30 February both give 0.
  EXPECT_DOUBLE_EQ(dateTimeSortKey("not a date"), 0.0);
  EXPECT_DOUBLE_EQ(dateTimeSortKey("2024-02-30"), 0.0);
}

// Folder columns 1 and 2 sort as date-times, 3 as real, 4 as integer, the rest as text.
TEST(SortKeys, FolderColumnsAndNumbers) {
  const std::pair<int, int> types[] = {{0, kSortText}, {1, kSortDateTime}, {2, kSortDateTime},
                                       {3, kSortReal}, {4, kSortInteger},  {5, kSortText}};
  for (const auto& [column, type] : types) EXPECT_EQ(folderColumnSortType(column), type) << column;
  const std::pair<const char*, double> numbers[] = {
      {"6", 6}, {"921600", 921600}, {"5368709120", 5368709120.0}, {" +12.5", 12.5}, {"", 0}, {"12 KB", 12}, {"KB", 0}};
  // The leading number is read past spaces and a plus sign, any trailing text is ignored, values
  // beyond 32 bits are kept, and no number at all gives 0.
  for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(numberSortKey(text), value) << text;
}

TEST(SortKeys, ExactKeysWinOverTheTexts) {
  // Sizes as text put "6" above "5368709120"; as numbers 5 GiB is the largest.
  ItemListData sizes = listOf({"6", "5368709120", "921600"});
  sortList(sizes, 0, false, false, kSortReal);
  EXPECT_EQ(positions(sizes), (std::vector<std::string>{"1", "2", "0"}));

  // A 12-hour clock without AM/PM shows 02:00 for both 2 am and 2 pm: the rows' own keys
  // (the instants) decide, while the texts stay as shown.
  ItemListData times = listOf({"2024-03-05 02:00:00", "2024-03-05 02:00:00", "2024-03-05 11:00:00"});
  // 45356 is 2024-03-05, as in DateTimeSortKey, so the keys stand for 14:00, 02:00 and 11:00.
  const double day = 45356;
  times.rows[0].sortKeys = {day + 14.0 / 24};
  times.rows[1].sortKeys = {day + 2.0 / 24};
  times.rows[2].sortKeys = {day + 11.0 / 24};
  sortList(times, 0, true, false, kSortDateTime);
  EXPECT_EQ(positions(times), (std::vector<std::string>{"1", "2", "0"}));
  EXPECT_EQ(times.rows[0].text(0), "2024-03-05 02:00:00");
  // A row without a key for the column reads its text; text sorts ignore the keys.
  times.rows[1].sortKeys.clear();
  times.rows[1].texts[0] = "2030-01-01 00:00:00";
  sortList(times, 0, false, false, kSortDateTime);
  EXPECT_EQ(positions(times), (std::vector<std::string>{"2", "0", "1"}));
  // The text sort uses the texts, where the 2030 row is largest and comes last.
  sortList(times, 0, true, false, kSortText);
  EXPECT_EQ(positions(times).back(), "2");
}

}  // namespace
}  // namespace lz
