#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RecordTable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lz {

// A record table kept as one SQL table (named after the alias) in its own SQLite file. The
// columns carry the layout's field names; two hidden columns hold the record id, whose order
// is the insertion order, and the deleted mark. The rows' ids are held in memory in record
// order, so going to a record costs nothing; the current record's fields are read once.
class SqliteRecordTable final : public RecordTable {
 public:
  // A missing file is created. A file that is no SQLite database, or lacks this table or one
  // of its columns, is renamed to name + ".damaged-YYYYmmdd-HHMMSS" and a new one created; it
  // is never overwritten. Files that merely cannot be opened now (locked, no rights) are left
  // alone and give Failed.
  static std::unique_ptr<SqliteRecordTable> open(const std::filesystem::path& file, const TableLayout& layout,
                                                 TableOpenResult* result = nullptr);
  ~SqliteRecordTable() override;
  SqliteRecordTable(const SqliteRecordTable&) = delete;
  SqliteRecordTable& operator=(const SqliteRecordTable&) = delete;

  int recordCount() const override;
  bool goTo(int n) override;
  int current() const override;

  std::string readText(const std::string& field) const override;
  std::vector<std::uint8_t> readBytes(const std::string& field) const override;
  DateTime readDateTime(const std::string& field) const override;
  bool readLogical(const std::string& field) const override;
  std::int32_t readInt(const std::string& field) const override;

  bool writeText(const std::string& field, const std::string& value) override;
  bool writeBytes(const std::string& field, const std::vector<std::uint8_t>& value) override;
  bool writeDateTime(const std::string& field, const DateTime& value) override;
  bool writeLogical(const std::string& field, bool value) override;
  bool writeInt(const std::string& field, std::int32_t value) override;

  bool appendBlank() override;
  bool deleteCurrent() override;
  bool purge() override;
  bool clear() override;

  std::vector<int> recordsWhere(const std::string& logicalField) const override;
  bool beginChanges() override;
  bool commitChanges() override;
  void rollbackChanges() override;

 private:
  struct FieldValue {
    long long number = 0;
    std::string bytes;  // text (UTF-8), date-time text or byte block
  };
  class Statement;

  SqliteRecordTable(sqlite3* db, const TableLayout& layout);
  bool prepareStatements();
  bool loadRecordIds();
  bool execute(const char* sql);
  // Index of the layout field `name` when it has `type`.
  std::optional<std::size_t> fieldIndex(const std::string& name, FieldType type) const;
  const FieldValue* currentValue(const std::string& name, FieldType type) const;
  // Runs the field's UPDATE for the current record with the value bound by `bind`.
  template <typename Bind>
  bool updateField(std::size_t index, Bind bind);

  sqlite3* m_db;
  TableLayout m_layout;
  std::vector<long long> m_recordIds;  // record n has id m_recordIds[n - 1]
  int m_current = 0;
  mutable std::optional<std::vector<FieldValue>> m_currentRow;

  std::unique_ptr<Statement> m_selectRow;
  std::unique_ptr<Statement> m_selectIds;
  std::unique_ptr<Statement> m_insertBlank;
  std::unique_ptr<Statement> m_markDeleted;
  std::unique_ptr<Statement> m_purge;
  std::unique_ptr<Statement> m_clear;
  std::vector<std::unique_ptr<Statement>> m_updateField;      // by field index
  std::vector<std::unique_ptr<Statement>> m_selectWhereTrue;  // by field index; logical fields only
};

}  // namespace lz
