#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace lz {

enum class FieldType { Text, Bytes, DateTime, Logical, Int32 };

struct FieldSpec {
  std::string name;  // also the SQLite column name, e.g. "程序名称"
  FieldType type;
  int widthBytes = 0;  // Text only: longest GB18030 length stored
};

struct TableLayout {
  std::string alias;  // "cx", "db"
  std::vector<FieldSpec> fields;
};

// The tools table: 程序名称 (text 20), 程序路径 (text 256), 程序图标 (bytes).
const TableLayout& toolsTableLayout();
// The memo table: 正文 (bytes), 标题 (text 50), 时间 (date-time), 闹铃 (logical),
// 月闹铃, 日闹铃, 时闹铃, 分闹铃 (32-bit integers).
const TableLayout& memoTableLayout();

enum class TableOpenResult {
  Opened,            // an existing table
  Created,           // no file was there; an empty table was created
  RecreatedDamaged,  // the file could not be read as this table; it was moved aside, a new one created
  Failed,            // no table could be opened or created
};

// A record table in one SQLite file. Records are numbered from 1 in insertion order and
// stay dense after deleteCurrent() + purge(). Every change is one transaction.
class RecordTable {
 public:
  static std::unique_ptr<RecordTable> open(const std::filesystem::path& file, const TableLayout& layout,
                                           TableOpenResult* result = nullptr);
  virtual ~RecordTable() = default;

  virtual int recordCount() const = 0;
  // Makes record n current; false (current unchanged) when out of range.
  virtual bool goTo(int n) = 0;
  // 0 when there is no current record.
  virtual int current() const = 0;

  // Fields of the current record; empty, zero or false when there is none.
  virtual std::string readText(const std::string& field) const = 0;
  virtual std::vector<std::uint8_t> readBytes(const std::string& field) const = 0;
  virtual DateTime readDateTime(const std::string& field) const = 0;
  virtual bool readLogical(const std::string& field) const = 0;
  virtual std::int32_t readInt(const std::string& field) const = 0;

  // Writes a field of the current record; texts longer than the field width are cut at a
  // character boundary. False when nothing was written.
  virtual bool writeText(const std::string& field, const std::string& value) = 0;
  virtual bool writeBytes(const std::string& field, const std::vector<std::uint8_t>& value) = 0;
  virtual bool writeDateTime(const std::string& field, const DateTime& value) = 0;
  virtual bool writeLogical(const std::string& field, bool value) = 0;
  virtual bool writeInt(const std::string& field, std::int32_t value) = 0;

  // Appends a blank record and makes it current; false on failure.
  virtual bool appendBlank() = 0;
  // Marks the current record deleted; purge() removes marked records and renumbers.
  virtual bool deleteCurrent() = 0;
  virtual bool purge() = 0;
  // Removes every record.
  virtual bool clear() = 0;

  // Groups every change until commitChanges() into one transaction, so a crash or a failed
  // write in between leaves none of them. Not nested. Tables without transactions (test
  // fakes) accept the calls and keep each change at once.
  virtual bool beginChanges() { return true; }
  virtual bool commitChanges() { return true; }
  virtual void rollbackChanges() {}

  // Record numbers whose logical field is true, in record order, found by one indexed query.
  virtual std::vector<int> recordsWhere(const std::string& logicalField) const = 0;
};

}  // namespace lz
