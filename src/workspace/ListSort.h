#pragma once

#include <string>

#include "workspace/ItemListData.h"

namespace lz {

// Key types, numbered like the record facility's field types.
enum ListSortType : int { kSortInteger = 3, kSortReal = 6, kSortDateTime = 8, kSortText = 10 };

inline constexpr const char* kSortDone = "排序完成";
inline constexpr const char* kSortNotReport = "该超级列表框不是报表类型";
inline constexpr const char* kSortBadColumn = "错误的列索引";
inline constexpr const char* kSortBadType = "排序类型不对";

// Sorts the rows of a detail-view list by one column and returns a status text. Text keys are
// the cells' texts; number and date-time keys are a row's exact sort key for the column where
// it has one, else the number or date-time its text reads as. Rows move whole (texts,
// picture, item value and keys). Equal keys come out in the reverse of their
// previous order in both directions, the order a repeated pick-the-last-extreme selection gives.
std::string sortList(ItemListData& list, int column, bool ascending = true, bool caseSensitive = false,
                     int type = kSortText);

// How a folder tab's column sorts: its times as times, its size (and the hidden picture
// number) as numbers, the name as text.
int folderColumnSortType(int column);

// The number a text reads as (leading blanks and "+" allowed); 0 when it is no number.
double numberSortKey(const std::string& text);

// The key of a date-time column: the text as an OLE day number (days since 30 December 1899,
// time of day as fraction), clamped to the years 100..9999, negative days folded so that
// the time of day counts forward. Text that is no date-time gives 0.
double dateTimeSortKey(const std::string& text);

}  // namespace lz
