/*
 * Stores each record as a map from field name to variant value, so a field that was never written
 * is simply absent. A 1-based current record number is kept, where 0 means none. Writes are
 * accepted only for fields in the layout and only on a current record; writeText also requires a
 * Text field and cuts the text to its byte width. deleteCurrent marks a record, and purge removes
 * the marked ones while keeping the current number within range.
 */
#pragma once

#include <map>
#include <variant>

#include "platform/RecordTable.h"
#include "platform/TextCodec.h"

namespace lz {

// An in-memory record table with the same numbering, cutting and purge rules as the real one.
class FakeRecordTable : public RecordTable {
 public:
  explicit FakeRecordTable(TableLayout layout) : m_layout(std::move(layout)) {}

  // The tools table's layout, for tests that do not open a real table.
  static TableLayout toolsLayout() {
    // The table name, then each field with its type and byte width. The icon field has width 0,
    // and writeBytes never cuts.
    return {"cx", {{"程序名称", FieldType::Text, 20}, {"程序路径", FieldType::Text, 256}, {"程序图标", FieldType::Bytes, 0}}};
  }

  int recordCount() const override { return static_cast<int>(m_records.size()); }
  bool goTo(int n) override {
    if (n < 1 || n > recordCount()) return false;
    m_current = n;
    return true;
  }
  int current() const override { return m_current; }

  std::string readText(const std::string& field) const override { return get<std::string>(field); }
  std::vector<std::uint8_t> readBytes(const std::string& field) const override {
    return get<std::vector<std::uint8_t>>(field);
  }
  DateTime readDateTime(const std::string& field) const override { return get<DateTime>(field); }
  bool readLogical(const std::string& field) const override { return get<bool>(field); }
  std::int32_t readInt(const std::string& field) const override { return get<std::int32_t>(field); }

  bool writeText(const std::string& field, const std::string& value) override {
    const FieldSpec* spec = find(field);
    if (!spec || spec->type != FieldType::Text) return false;
    return put(field, spec->widthBytes > 0 ? cutToByteWidth(value, static_cast<std::size_t>(spec->widthBytes)) : value);
  }
  bool writeBytes(const std::string& field, const std::vector<std::uint8_t>& value) override { return put(field, value); }
  bool writeDateTime(const std::string& field, const DateTime& value) override { return put(field, value); }
  bool writeLogical(const std::string& field, bool value) override { return put(field, value); }
  bool writeInt(const std::string& field, std::int32_t value) override { return put(field, value); }

  bool appendBlank() override {
    // The new record holds no values, so every read returns the default until something is
    // written.
    m_records.push_back({});
    m_current = recordCount();
    return true;
  }
  bool deleteCurrent() override {
    if (m_current == 0) return false;
    m_records[static_cast<std::size_t>(m_current - 1)].deleted = true;
    return true;
  }
  bool purge() override {
    std::erase_if(m_records, [](const Record& r) { return r.deleted; });
    // Clamps the current number to the new count: current 5 with 4 records left becomes 4, and
    // with none left it becomes 0. It may then point at a different record.
    if (m_current > recordCount()) m_current = recordCount();
    return true;
  }
  bool clear() override {
    m_records.clear();
    m_current = 0;
    return true;
  }
  std::vector<int> recordsWhere(const std::string& field) const override {
    std::vector<int> result;
    for (int n = 1; n <= recordCount(); ++n) {
      auto it = m_records[static_cast<std::size_t>(n - 1)].values.find(field);
      // Deleted but unpurged records are included. A missing field or one holding a non-bool
      // counts as false.
      if (it != m_records[static_cast<std::size_t>(n - 1)].values.end() && std::get_if<bool>(&it->second) &&
          std::get<bool>(it->second))
        result.push_back(n);
    }
    return result;
  }

 private:
  using Value = std::variant<std::string, std::vector<std::uint8_t>, DateTime, bool, std::int32_t>;
  struct Record {
    std::map<std::string, Value> values;
    bool deleted = false;
  };

  const FieldSpec* find(const std::string& field) const {
    for (const auto& spec : m_layout.fields)
      if (spec.name == field) return &spec;
    return nullptr;
  }
  template <typename T>
  T get(const std::string& field) const {
    if (m_current == 0) return T{};
    const auto& values = m_records[static_cast<std::size_t>(m_current - 1)].values;
    auto it = values.find(field);
    if (it == values.end()) return T{};
    // A field written with another type, such as writeInt on a text field, reads back as T{}.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : T{};
  }
  bool put(const std::string& field, Value value) {
    // Only writeText checks the field type; the other writes store any type under any known field.
    if (m_current == 0 || !find(field)) return false;
    m_records[static_cast<std::size_t>(m_current - 1)].values[field] = std::move(value);
    return true;
  }

  TableLayout m_layout;
  std::vector<Record> m_records;
  int m_current = 0;
};

}  // namespace lz
