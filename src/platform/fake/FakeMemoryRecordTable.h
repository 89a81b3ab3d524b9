/*
 * Keeps each record as a row of variant values, one per layout field by position, plus a deletion
 * mark. A 1-based current record number is kept, where 0 means none. Reads and writes go through
 * columnOf and the read/write templates, which act only on the current record. Transactions copy
 * the whole record vector at beginChanges and restore it on rollback. The fail flags make chosen
 * operations return false, and the counters show how often goTo, field reads and recordsWhere ran.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <variant>

#include "platform/RecordTable.h"
#include "platform/TextCodec.h"

namespace lz {

// A record table in memory with the numbering rules of the real one. Tests switch on
// failures and read the counters to see how a handler used the table.
class FakeMemoryRecordTable : public RecordTable {
 public:
  explicit FakeMemoryRecordTable(TableLayout layout) : m_layout(std::move(layout)) {}

  bool failAppend = false;
  bool failWrites = false;
  bool failDelete = false;
  int goToCalls = 0;
  mutable int fieldReads = 0;
  mutable int recordsWhereCalls = 0;

  int recordCount() const override { return static_cast<int>(m_records.size()); }
  bool goTo(int n) override {
    // Counted before the range check, so a refused move still counts.
    ++goToCalls;
    if (n < 1 || n > recordCount()) return false;
    m_current = n;
    return true;
  }
  int current() const override { return m_current; }

  std::string readText(const std::string& field) const override { return read<std::string>(field); }
  std::vector<std::uint8_t> readBytes(const std::string& field) const override {
    return read<std::vector<std::uint8_t>>(field);
  }
  DateTime readDateTime(const std::string& field) const override { return read<DateTime>(field); }
  bool readLogical(const std::string& field) const override { return read<bool>(field); }
  std::int32_t readInt(const std::string& field) const override { return read<std::int32_t>(field); }

  bool writeText(const std::string& field, const std::string& value) override {
    int column = columnOf(field);
    if (column < 0) return false;
    int width = m_layout.fields[static_cast<std::size_t>(column)].widthBytes;
    // A positive width cuts the text through cutToByteWidth before it is stored; a width of 0
    // stores it whole.
    return write(field, width > 0 ? cutToByteWidth(value, static_cast<std::size_t>(width)) : value);
  }
  bool writeBytes(const std::string& field, const std::vector<std::uint8_t>& value) override {
    return write(field, value);
  }
  bool writeDateTime(const std::string& field, const DateTime& value) override { return write(field, value); }
  bool writeLogical(const std::string& field, bool value) override { return write(field, value); }
  bool writeInt(const std::string& field, std::int32_t value) override { return write(field, value); }

  bool appendBlank() override {
    if (failAppend) return false;
    Record blank;
    // Every column starts as monostate, which any read turns into the type's default value.
    blank.values.resize(m_layout.fields.size());
    m_records.push_back(std::move(blank));
    m_current = recordCount();
    return true;
  }
  bool deleteCurrent() override {
    if (failDelete || m_current == 0) return false;
    // Only marks the record: numbering and recordCount stay the same until purge.
    m_records[static_cast<std::size_t>(m_current - 1)].deleted = true;
    return true;
  }
  bool purge() override {
    std::erase_if(m_records, [](const Record& r) { return r.deleted; });
    // Unlike FakeRecordTable, purge leaves no current record here, so the caller must goTo again
    // before reading or writing.
    m_current = 0;
    return true;
  }
  bool clear() override {
    if (failDelete) return false;
    m_records.clear();
    m_current = 0;
    return true;
  }
  bool beginChanges() override {
    // A second beginChanges without a commit replaces the earlier snapshot.
    m_saved = m_records;
    m_savedCurrent = m_current;
    return true;
  }
  bool commitChanges() override {
    m_saved.reset();
    return true;
  }
  void rollbackChanges() override {
    // Without an open transaction, rollback does nothing.
    if (!m_saved) return;
    m_records = std::move(*m_saved);
    m_current = m_savedCurrent;
    m_saved.reset();
  }

  std::vector<int> recordsWhere(const std::string& logicalField) const override {
    ++recordsWhereCalls;
    std::vector<int> numbers;
    int column = columnOf(logicalField);
    if (column < 0) return numbers;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
      const auto* flag = std::get_if<bool>(&m_records[i].values[static_cast<std::size_t>(column)]);
      // Records marked deleted but not yet purged are still listed. Numbers are 1-based, so index
      // 2 gives 3.
      if (flag != nullptr && *flag) numbers.push_back(static_cast<int>(i) + 1);
    }
    return numbers;
  }

 private:
  using Value = std::variant<std::monostate, std::string, std::vector<std::uint8_t>, DateTime, bool, std::int32_t>;
  struct Record {
    std::vector<Value> values;
    bool deleted = false;
  };

  int columnOf(const std::string& field) const {
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
      if (m_layout.fields[i].name == field) return static_cast<int>(i);
    return -1;
  }
  template <typename T>
  T read(const std::string& field) const {
    // Counts failed reads too. No current record, an unknown field or a value of another type
    // gives T{}.
    ++fieldReads;
    int column = columnOf(field);
    if (m_current == 0 || column < 0) return T{};
    const auto* value =
        std::get_if<T>(&m_records[static_cast<std::size_t>(m_current - 1)].values[static_cast<std::size_t>(column)]);
    return value != nullptr ? *value : T{};
  }
  bool write(const std::string& field, Value value) {
    int column = columnOf(field);
    // The stored value's type is not checked against the field's declared type.
    if (failWrites || m_current == 0 || column < 0) return false;
    m_records[static_cast<std::size_t>(m_current - 1)].values[static_cast<std::size_t>(column)] = std::move(value);
    return true;
  }

  TableLayout m_layout;
  std::vector<Record> m_records;
  int m_current = 0;
  std::optional<std::vector<Record>> m_saved;  // the records when the open transaction began
  int m_savedCurrent = 0;
};

}  // namespace lz
