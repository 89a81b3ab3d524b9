#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "SheetData.h"

namespace tabvelo {

enum class LoadErrorKind {
  None,
  Unreadable,
  Damaged,
  Encrypted,
  OldFormat,
  Cancelled,
  NoSheets,
  BeyondLimits,  // more rows or columns than spreadsheet programs allow
  OverBudget,    // needs more memory than one workbook may take
  OutOfMemory,
};

// What one workbook may take by default: half the machine's memory, at most 4 GiB.
std::size_t defaultMemoryBudget();

struct LoadError {
  LoadErrorKind kind = LoadErrorKind::None;
  QString detail;  // what was wrong, for the message
};

// Reports how far a load is (0…100) and asks whether the person gave up; both optional. The
// readers check `cancel` at least every few milliseconds of work.
struct LoadProgress {
  std::function<void(int percent)> report;
  const std::atomic<bool>* cancel = nullptr;
  std::size_t memoryBudget = defaultMemoryBudget();

  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  void set(int percent) const {
    if (report) report(percent);
  }
};

struct LoadResult {
  std::unique_ptr<Workbook> workbook;
  LoadError error;
};

// Opens an .xlsx or .csv file, deciding by its first bytes and then by its extension. The file
// is only ever read. Never throws: every failure, running out of memory included, is an error.
LoadResult loadWorkbook(const QString& path, const LoadProgress& progress = {});

// The message shown to the person, naming the file.
QString loadErrorMessage(const QString& path, const LoadError& error);

// Reader entry points (used by loadWorkbook); they may throw LoadRefused and std::bad_alloc.
LoadResult readXlsx(const QString& path, const LoadProgress& progress);
LoadResult readCsv(const QString& path, const LoadProgress& progress);

}  // namespace tabvelo
