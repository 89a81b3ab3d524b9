#pragma once

// What a person does with a loaded workbook, bounded so one input stays quick: every header
// name and the shown text of the first rows and columns of every sheet.
#include <algorithm>

#include "SheetData.h"
#include "WorkbookLoader.h"

namespace lz::fuzz {

// Small enough that no input makes the fuzzer's memory limit the finding.
inline constexpr std::size_t kWorkbookBudget = std::size_t{256} << 20;

inline void walkLoaded(const tabvelo::LoadResult& result, const QString& path) {
  if (!result.workbook) {
    (void)tabvelo::loadErrorMessage(path, result.error);
    return;
  }
  for (const auto& sheet : result.workbook->sheets) {
    for (int column = 0; column < sheet->columnCount(); ++column) (void)sheet->headerText(column);
    for (int row = 0; row < std::min(sheet->rowCount(), 64); ++row)
      for (int column = 0; column < std::min(sheet->columnCount(), 64); ++column) (void)sheet->displayText(row, column);
    (void)sheet->memoryBytes();
  }
}

}  // namespace lz::fuzz
