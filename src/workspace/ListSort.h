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

// Sorts the rows of a detail-view list by the text of one column and returns a status text.
// Rows move whole (texts, picture and item value). Equal keys come out in the reverse of their
// previous order in both directions, the order a repeated pick-the-last-extreme selection gives.
std::string sortList(ItemListData& list, int column, bool ascending = true, bool caseSensitive = false,
                     int type = kSortText);

// The key of a date-time column: the text as an OLE day number (days since 30 December 1899,
// time of day as fraction), clamped to the years 100..9999, negative days folded so that
// the time of day counts forward. Text that is no date-time gives 0.
double dateTimeSortKey(const std::string& text);

}  // namespace lz
