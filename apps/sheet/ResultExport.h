#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

#include "SheetData.h"

namespace tabvelo {

// Tab-separated text with the header line, as spreadsheet programs paste it: a field holding
// a tab, a line break or a quote is quoted.
QString toTabSeparated(const TableData& table);

// Both exports write a temporary file beside the target and move it into place only when it is
// complete. `protectedPaths` are the open source files: they are never written. On failure the
// result is false and `error` holds the message. Once `cancel` is set the export stops, and
// its temporary file goes with it.
[[nodiscard]] bool exportCsv(const TableData& table, const QString& path, const QStringList& protectedPaths,
                             QString* error, const std::atomic<bool>* cancel = nullptr);
// Numbers, booleans and dates keep their types; dates get a date format.
[[nodiscard]] bool exportXlsx(const TableData& table, const QString& path, const QStringList& protectedPaths,
                              QString* error, const std::atomic<bool>* cancel = nullptr);

}  // namespace tabvelo
