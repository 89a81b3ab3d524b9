/*
 * Implements RecordTable on SQLite: a layout becomes a table named by its alias, with an integer
 * id column, one column per field and a deleted flag. open() makes the file private, probes its
 * schema without writing, moves a damaged file aside and starts anew, sets durability, creates the
 * table and indexes, then prepares long-lived statements and loads the id list. Record numbers are
 * 1-based positions in the ascending m_recordIds; the current row's values are cached in
 * m_currentRow and dropped on moves and writes. Changes commit one by one unless beginChanges and
 * commitChanges bracket them.
 */
#include "platform/SqliteRecordTable.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/TextCodec.h"
#include "settings/AtomicFile.h"

namespace lz {

const TableLayout& toolsTableLayout() {
  static const TableLayout layout{
      "cx", {{"程序名称", FieldType::Text, 20}, {"程序路径", FieldType::Text, 256}, {"程序图标", FieldType::Bytes}}};
  return layout;
}

const TableLayout& memoTableLayout() {
  static const TableLayout layout{"db",
                                  {{"正文", FieldType::Bytes},
                                   {"标题", FieldType::Text, 50},
                                   {"时间", FieldType::DateTime},
                                   {"闹铃", FieldType::Logical},
                                   {"月闹铃", FieldType::Int32},
                                   {"日闹铃", FieldType::Int32},
                                   {"时闹铃", FieldType::Int32},
                                   {"分闹铃", FieldType::Int32}}};
  return layout;
}

// The abstract factory hands every open to the SQLite implementation.
std::unique_ptr<RecordTable> RecordTable::open(const std::filesystem::path& file, const TableLayout& layout,
                                               TableOpenResult* result) {
  return SqliteRecordTable::open(file, layout, result);
}

// Owns one prepared statement for the table's lifetime; a failed prepare leaves the pointer null,
// which valid() reports and prepareStatements checks.
class SqliteRecordTable::Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
  }
  ~Statement() { sqlite3_finalize(m_statement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return m_statement != nullptr; }
  // The statement ready for new bindings.
  sqlite3_stmt* fresh() {
    // Reset and cleared bindings keep values bound by the previous call from leaking into the next
    // one.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    return m_statement;
  }

 private:
  sqlite3_stmt* m_statement = nullptr;
};

namespace {

// Kept quoted for use in SQL; probe() looks for the bare names lz_id and lz_deleted.
constexpr const char* kIdColumn = "\"lz_id\"";
constexpr const char* kDeletedColumn = "\"lz_deleted\"";
// When another connection holds the lock, SQLite retries for up to two seconds before a call fails
// as busy.
constexpr int kBusyTimeoutMs = 2000;

// Embedded quotes are doubled, so a"b becomes "a""b"; other bytes, such as the UTF-8 of Chinese
// names, pass as they are.
std::string quotedIdentifier(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Every column is NOT NULL with a default, so a blank record made by INSERT DEFAULT VALUES reads
// as empty text, an empty block, or 0. DateTime is stored as text.
const char* columnDefinition(FieldType type) {
  switch (type) {
    case FieldType::Text:
    case FieldType::DateTime:
      return "TEXT NOT NULL DEFAULT ''";
    case FieldType::Bytes:
      return "BLOB NOT NULL DEFAULT x''";
    case FieldType::Logical:
    case FieldType::Int32:
      return "INTEGER NOT NULL DEFAULT 0";
  }
  return "";
}

// Alias and field joined by an underscore, e.g. the memo table's alarm flag gives the index
// "db_闹铃".
std::string indexName(const TableLayout& layout, const FieldSpec& field) {
  return quotedIdentifier(layout.alias + "_" + field.name);
}

bool execute(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// For the tools layout this yields CREATE TABLE IF NOT EXISTS "cx" ("lz_id" INTEGER PRIMARY KEY,
// "程序名称" TEXT NOT NULL DEFAULT '', …, "lz_deleted" INTEGER NOT NULL DEFAULT 0); INTEGER PRIMARY
// KEY makes lz_id the rowid, so sqlite3_last_insert_rowid gives a new record's id.
std::string createTableSql(const TableLayout& layout) {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS " + quotedIdentifier(layout.alias) + " (" + kIdColumn + " INTEGER PRIMARY KEY";
  for (const FieldSpec& field : layout.fields)
    sql += ", " + quotedIdentifier(field.name) + " " + columnDefinition(field.type);
  return sql + ", " + kDeletedColumn + " INTEGER NOT NULL DEFAULT 0);";
}

// The indexes that let recordsWhere() find the true rows of a logical field directly.
std::string createIndexesSql(const TableLayout& layout) {
  std::string sql;
  for (const FieldSpec& field : layout.fields)
    if (field.type == FieldType::Logical)
      sql += "CREATE INDEX IF NOT EXISTS " + indexName(layout, field) + " ON " + quotedIdentifier(layout.alias) + "(" +
             quotedIdentifier(field.name) + ");";
  return sql;
}

// Table and indexes appear together or not at all; on failure the partial work is rolled back. A
// layout without logical fields gives empty index SQL, which counts as success.
bool inTransaction(sqlite3* db, const std::string& sql) {
  if (sql.empty()) return true;
  if (execute(db, "BEGIN IMMEDIATE;" + sql + "COMMIT;")) return true;
  execute(db, "ROLLBACK");
  return false;
}

// The low byte of an extended result code is its primary code, so every variant of not-a-database
// and corrupt counts as damage.
bool isDamageCode(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

enum class Probe { Valid, Empty, Damaged, Unavailable };

// Any other error (locked, I/O, permission) is Unavailable, so open fails rather than moving a
// good file aside.
Probe failureKind(sqlite3* db) {
  return isDamageCode(sqlite3_errcode(db)) ? Probe::Damaged : Probe::Unavailable;
}

// Looks at the file without writing to it, so that a file we move aside keeps its bytes.
Probe probe(sqlite3* db, const TableLayout& layout) {
  // With the alias bound, table_info returns one row per column of that table, and no rows when
  // the table does not exist.
  sqlite3_stmt* columns = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &columns, nullptr) != SQLITE_OK)
    return failureKind(db);
  sqlite3_bind_text(columns, 1, layout.alias.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> names;
  int rc;
  while ((rc = sqlite3_step(columns)) == SQLITE_ROW)
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
  sqlite3_finalize(columns);
  if (rc != SQLITE_DONE) return failureKind(db);

  // No table of that name: a database without any schema entry (new or zero-length file) is Empty;
  // one holding other objects is Damaged.
  if (names.empty()) {
    sqlite3_stmt* anything = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &anything, nullptr) != SQLITE_OK)
      return failureKind(db);
    rc = sqlite3_step(anything);
    bool empty = rc == SQLITE_ROW && sqlite3_column_int64(anything, 0) == 0;
    sqlite3_finalize(anything);
    if (rc != SQLITE_ROW) return failureKind(db);
    return empty ? Probe::Empty : Probe::Damaged;  // a database of something else
  }
  auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  // Only missing columns make the table Damaged; extra columns and column types are not checked.
  bool complete =
      has("lz_id") && has("lz_deleted") &&
      std::all_of(layout.fields.begin(), layout.fields.end(), [&](const FieldSpec& f) { return has(f.name); });
  return complete ? Probe::Valid : Probe::Damaged;
}

// Closes its connection on scope exit unless release() handed it on; close_v2 on a null handle
// does nothing.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* release() { return std::exchange(db, nullptr); }
};

// SQLite makes a new database file 0644 and gives its -wal and -shm files the database's
// mode: a database file made 0600 first keeps the whole table the user's. Files of a table
// that an older copy made wider are narrowed.
void keepPrivate(const std::filesystem::path& file) {
  // An in-memory database has no file to create or narrow.
  if (file == ":memory:") return;
  // Creating the empty file first with the private mode means SQLite opens an existing 0600 file;
  // O_NOFOLLOW refuses a symbolic link as the final name.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd >= 0) ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) narrowToPrivate(file.string() + suffix);
}

// keepPrivate must run before sqlite3_open_v2, since SQLite would otherwise create the file with
// its own mode.
bool connect(Connection& connection, const std::filesystem::path& file) {
  keepPrivate(file);
  int rc = sqlite3_open_v2(file.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
  return true;
}

// With full sync every committed change is on disk before the call returns, so a killed
// process or a power cut loses nothing that was reported saved. The write-ahead log makes that
// one flush per change; where it cannot be set up (a read-only folder) the rollback journal,
// just as safe, stays.
void configureDurability(sqlite3* db) {
  execute(db, "PRAGMA journal_mode=WAL");
  execute(db, "PRAGMA synchronous=FULL");
}

// Local time as year, month and day, a dash, then hour, minute and second, all zero-padded digits.
std::string timestampNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file (and a journal of it) out of the way; false when it stays where it is.
bool moveAside(const std::filesystem::path& file) {
  // A name already taken gets -2, -3 and so on appended until a free one is found.
  std::string base = file.string() + ".damaged-" + timestampNow();
  std::string target = base;
  std::error_code error;
  for (int n = 2; std::filesystem::exists(target, error); ++n) target = base + "-" + std::to_string(n);
  std::filesystem::rename(file, target, error);
  if (error) return false;
  // The -wal and -journal files move under matching names so the set-aside database keeps its log;
  // the -shm file is removed instead. Failures here are ignored once the main file has moved.
  for (const char* suffix : {"-wal", "-journal"})
    if (std::filesystem::exists(file.string() + suffix, error))
      std::filesystem::rename(file.string() + suffix, target + suffix, error);
  std::filesystem::remove(file.string() + "-shm", error);
  return true;
}

void report(TableOpenResult* result, TableOpenResult value) {
  if (result) *result = value;
}

// Fixed width per field: 9:05:07 is written as 09:05:07, and the year takes four digits.
std::string formatDateTime(const DateTime& moment) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.year, moment.month, moment.day, moment.hour,
                moment.minute, moment.second);
  return text;
}

// Values land in a separate DateTime so that a partial parse, or the empty text of a blank record,
// yields the default DateTime.
DateTime parseDateTime(const std::string& text) {
  DateTime moment;
  DateTime parsed;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &parsed.year, &parsed.month, &parsed.day, &parsed.hour,
                  &parsed.minute, &parsed.second) == 6)
    moment = parsed;
  return moment;
}

}  // namespace

// Steps run in this order: existence check, connect, probe, optional move-aside and reconnect,
// durability, schema, statements, id list. A failure at any step returns null.
std::unique_ptr<SqliteRecordTable> SqliteRecordTable::open(const std::filesystem::path& file, const TableLayout& layout,
                                                           TableOpenResult* result) {
  // Failed is reported first, so every early return leaves that outcome.
  report(result, TableOpenResult::Failed);
  std::error_code error;
  // Existence is taken before connect() because keepPrivate creates the file; the new empty file
  // then probes as Empty.
  const bool existed = std::filesystem::exists(file, error);
  if (!existed && file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);

  Connection connection;
  if (!connect(connection, file)) return nullptr;
  TableOpenResult outcome = existed ? TableOpenResult::Opened : TableOpenResult::Created;
  switch (probe(connection.db, layout)) {
    case Probe::Valid:
      break;
    case Probe::Empty:
      outcome = TableOpenResult::Created;
      break;
    case Probe::Unavailable:
      return nullptr;
    // The connection is closed before the rename, and the reconnect creates a fresh file at the
    // same path.
    case Probe::Damaged:
      sqlite3_close_v2(connection.release());
      if (!moveAside(file) || !connect(connection, file)) return nullptr;
      outcome = TableOpenResult::RecreatedDamaged;
      break;
  }
  configureDurability(connection.db);
  // An existing table only gains missing indexes, and that failure is ignored. A new or recreated
  // one must get table and indexes or open fails.
  if (outcome == TableOpenResult::Opened)
    inTransaction(connection.db, createIndexesSql(layout));  // a read-only table still reads without them
  else if (!inTransaction(connection.db, createTableSql(layout) + createIndexesSql(layout)))
    return nullptr;

  // The table takes ownership of the handle; if statements or ids fail, its destructor closes the
  // database.
  std::unique_ptr<SqliteRecordTable> table(new SqliteRecordTable(connection.release(), layout));
  if (!table->prepareStatements() || !table->loadRecordIds()) return nullptr;
  report(result, outcome);
  return table;
}

SqliteRecordTable::SqliteRecordTable(sqlite3* db, const TableLayout& layout) : m_db(db), m_layout(layout) {}

SqliteRecordTable::~SqliteRecordTable() {
  // Statements first: the connection closes only when none is left.
  m_selectRow.reset();
  m_selectIds.reset();
  m_insertBlank.reset();
  m_markDeleted.reset();
  m_purge.reset();
  m_clear.reset();
  m_updateField.clear();
  m_selectWhereTrue.clear();
  sqlite3_close(m_db);
}

// m_updateField and m_selectWhereTrue run parallel to layout.fields and are indexed by field
// position; non-logical fields get null in m_selectWhereTrue. That is only used after fieldIndex
// confirmed Logical. Every statement is built even after one fails.
bool SqliteRecordTable::prepareStatements() {
  const std::string table = quotedIdentifier(m_layout.alias);
  const std::string byId = std::string(" WHERE ") + kIdColumn + "=?1";
  std::string columns;
  for (const FieldSpec& field : m_layout.fields)
    columns += (columns.empty() ? "" : ", ") + quotedIdentifier(field.name);

  auto make = [&](const std::string& sql) { return std::make_unique<Statement>(m_db, sql); };
  // Columns follow layout order, so result column i is field i in currentValue.
  m_selectRow = make("SELECT " + columns + " FROM " + table + byId);
  m_selectIds = make(std::string("SELECT ") + kIdColumn + " FROM " + table + " ORDER BY " + kIdColumn);
  m_insertBlank = make("INSERT INTO " + table + " DEFAULT VALUES");
  m_markDeleted = make("UPDATE " + table + " SET " + kDeletedColumn + "=1" + byId);
  // Removes every flagged row at once; the remaining rows keep their ids, and the new numbering
  // comes from reloading m_recordIds.
  m_purge = make("DELETE FROM " + table + " WHERE " + kDeletedColumn + "<>0");
  m_clear = make("DELETE FROM " + table);
  bool ok = m_selectRow->valid() && m_selectIds->valid() && m_insertBlank->valid() && m_markDeleted->valid() &&
            m_purge->valid() && m_clear->valid();
  for (const FieldSpec& field : m_layout.fields) {
    m_updateField.push_back(make("UPDATE " + table + " SET " + quotedIdentifier(field.name) + "=?2" + byId));
    ok = ok && m_updateField.back()->valid();
    if (field.type == FieldType::Logical) {
      m_selectWhereTrue.push_back(make(std::string("SELECT ") + kIdColumn + " FROM " + table + " WHERE " +
                                       quotedIdentifier(field.name) + "=1 AND " + kDeletedColumn + "=0 ORDER BY " +
                                       kIdColumn));
      ok = ok && m_selectWhereTrue.back()->valid();
    } else {
      m_selectWhereTrue.push_back(nullptr);
    }
  }
  return ok;
}

// Ids are loaded ascending, which recordsWhere's binary search needs. Flagged rows are included,
// so a deleted record keeps its number until purge. The current record is clamped: current 5 with
// 3 rows left becomes 3, and with no rows, 0.
bool SqliteRecordTable::loadRecordIds() {
  m_recordIds.clear();
  sqlite3_stmt* statement = m_selectIds->fresh();
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) m_recordIds.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_reset(statement);
  m_current = std::min(m_current, recordCount());
  m_currentRow.reset();
  return rc == SQLITE_DONE;
}

int SqliteRecordTable::recordCount() const {
  return static_cast<int>(m_recordIds.size());
}

bool SqliteRecordTable::goTo(int n) {
  if (n < 1 || n > recordCount()) return false;
  // Staying on the same record keeps the cached row.
  if (n != m_current) m_currentRow.reset();
  m_current = n;
  return true;
}

int SqliteRecordTable::current() const {
  return m_current;
}

// A known name of another type also gives nullopt, so readInt on a logical field returns 0 and a
// mismatched write returns false.
std::optional<std::size_t> SqliteRecordTable::fieldIndex(const std::string& name, FieldType type) const {
  for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
    if (m_layout.fields[i].name == name) return m_layout.fields[i].type == type ? std::optional(i) : std::nullopt;
  return std::nullopt;
}

// The whole row is read once and cached, with every column filled both as a number and as bytes
// whatever its type. The returned pointer holds until the cache is dropped by a move, write,
// append, purge, clear or rollback.
const SqliteRecordTable::FieldValue* SqliteRecordTable::currentValue(const std::string& name, FieldType type) const {
  std::optional<std::size_t> index = fieldIndex(name, type);
  if (!index || m_current == 0) return nullptr;
  if (!m_currentRow) {
    sqlite3_stmt* statement = m_selectRow->fresh();
    sqlite3_bind_int64(statement, 1, m_recordIds[static_cast<std::size_t>(m_current - 1)]);
    if (sqlite3_step(statement) != SQLITE_ROW) {
      sqlite3_reset(statement);
      return nullptr;
    }
    std::vector<FieldValue> row(m_layout.fields.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int column = static_cast<int>(i);
      row[i].number = sqlite3_column_int64(statement, column);
      // Bytes are fetched right after the blob pointer. A zero-length value gives a null pointer
      // and leaves bytes empty.
      const void* data = sqlite3_column_blob(statement, column);
      if (data)
        row[i].bytes.assign(static_cast<const char*>(data),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    sqlite3_reset(statement);
    m_currentRow = std::move(row);
  }
  return &(*m_currentRow)[*index];
}

std::string SqliteRecordTable::readText(const std::string& field) const {
  const FieldValue* value = currentValue(field, FieldType::Text);
  return value ? value->bytes : std::string();
}

std::vector<std::uint8_t> SqliteRecordTable::readBytes(const std::string& field) const {
  const FieldValue* value = currentValue(field, FieldType::Bytes);
  if (!value) return {};
  return std::vector<std::uint8_t>(value->bytes.begin(), value->bytes.end());
}

DateTime SqliteRecordTable::readDateTime(const std::string& field) const {
  const FieldValue* value = currentValue(field, FieldType::DateTime);
  return value ? parseDateTime(value->bytes) : DateTime{};
}

bool SqliteRecordTable::readLogical(const std::string& field) const {
  const FieldValue* value = currentValue(field, FieldType::Logical);
  return value && value->number != 0;
}

std::int32_t SqliteRecordTable::readInt(const std::string& field) const {
  const FieldValue* value = currentValue(field, FieldType::Int32);
  if (!value) return 0;
  // A stored value beyond 32 bits is clamped rather than wrapped: 3000000000 reads as 2147483647.
  return static_cast<std::int32_t>(std::clamp<long long>(value->number, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
}

// Binds the record's id as ?1 and lets `bind` set the value as ?2. Success needs exactly one
// changed row, so a row removed by another connection gives false. The cache is dropped even on
// failure.
template <typename Bind>
bool SqliteRecordTable::updateField(std::size_t index, Bind bind) {
  if (m_current == 0) return false;
  sqlite3_stmt* statement = m_updateField[index]->fresh();
  sqlite3_bind_int64(statement, 1, m_recordIds[static_cast<std::size_t>(m_current - 1)]);
  bind(statement);
  bool ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
  sqlite3_reset(statement);
  m_currentRow.reset();
  return ok;
}

bool SqliteRecordTable::writeText(const std::string& field, const std::string& value) {
  std::optional<std::size_t> index = fieldIndex(field, FieldType::Text);
  if (!index) return false;
  const int width = m_layout.fields[*index].widthBytes;
  // A width of 0 stores the text uncut.
  const std::string stored = width > 0 ? cutToByteWidth(value, static_cast<std::size_t>(width)) : value;
  return updateField(*index, [&](sqlite3_stmt* s) {
    // The explicit length keeps embedded zero bytes in the value.
    sqlite3_bind_text(s, 2, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
  });
}

bool SqliteRecordTable::writeBytes(const std::string& field, const std::vector<std::uint8_t>& value) {
  std::optional<std::size_t> index = fieldIndex(field, FieldType::Bytes);
  if (!index) return false;
  return updateField(*index, [&](sqlite3_stmt* s) {
    // A zero-length block must stay a block, not become NULL.
    if (value.empty())
      sqlite3_bind_zeroblob(s, 2, 0);
    else
      sqlite3_bind_blob64(s, 2, value.data(), value.size(), SQLITE_TRANSIENT);
  });
}

bool SqliteRecordTable::writeDateTime(const std::string& field, const DateTime& value) {
  std::optional<std::size_t> index = fieldIndex(field, FieldType::DateTime);
  if (!index) return false;
  const std::string text = formatDateTime(value);
  return updateField(*index, [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, text.c_str(), -1, SQLITE_TRANSIENT); });
}

bool SqliteRecordTable::writeLogical(const std::string& field, bool value) {
  std::optional<std::size_t> index = fieldIndex(field, FieldType::Logical);
  if (!index) return false;
  return updateField(*index, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value ? 1 : 0); });
}

bool SqliteRecordTable::writeInt(const std::string& field, std::int32_t value) {
  std::optional<std::size_t> index = fieldIndex(field, FieldType::Int32);
  if (!index) return false;
  return updateField(*index, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); });
}

// INSERT DEFAULT VALUES fills every column with its default. SQLite normally gives the new rowid
// above the largest one, so pushing it keeps m_recordIds ascending, and the new record is last and
// current.
bool SqliteRecordTable::appendBlank() {
  sqlite3_stmt* statement = m_insertBlank->fresh();
  bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  if (!ok) return false;
  m_recordIds.push_back(sqlite3_last_insert_rowid(m_db));
  m_current = recordCount();
  m_currentRow.reset();
  return true;
}

// Only sets the flag: the record keeps its number, stays current and still reads until purge(). No
// changed-row count is checked.
bool SqliteRecordTable::deleteCurrent() {
  if (m_current == 0) return false;
  sqlite3_stmt* statement = m_markDeleted->fresh();
  sqlite3_bind_int64(statement, 1, m_recordIds[static_cast<std::size_t>(m_current - 1)]);
  bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return ok;
}

bool SqliteRecordTable::purge() {
  sqlite3_stmt* statement = m_purge->fresh();
  bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  // Ids are reloaded even when the delete failed, so the numbering matches the file; with records
  // 1 to 4 and 2 flagged, old 3 and 4 become 2 and 3.
  return loadRecordIds() && ok;
}

bool SqliteRecordTable::execute(const char* sql) {
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// IMMEDIATE takes the write lock at the start, so a competing writer waits up to the busy timeout
// here rather than failing halfway through the changes.
bool SqliteRecordTable::beginChanges() {
  return execute("BEGIN IMMEDIATE");
}

bool SqliteRecordTable::commitChanges() {
  return execute("COMMIT");
}

void SqliteRecordTable::rollbackChanges() {
  execute("ROLLBACK");
  // Rows appended inside the transaction are gone again.
  loadRecordIds();
  m_current = std::min(m_current, recordCount());
  m_currentRow.reset();
}

bool SqliteRecordTable::clear() {
  sqlite3_stmt* statement = m_clear->fresh();
  bool ok = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  // Current is zeroed before the reload, so no record is current afterwards even if the delete
  // failed and rows remain.
  m_current = 0;
  return loadRecordIds() && ok;
}

// The query excludes flagged rows; each id it returns is mapped to its record number by binary
// search. Ids missing from m_recordIds, such as rows added by another connection since the last
// load, are skipped. With ids {3, 7, 9} and true rows 7 and 9, the result is [2, 3].
std::vector<int> SqliteRecordTable::recordsWhere(const std::string& logicalField) const {
  std::optional<std::size_t> index = fieldIndex(logicalField, FieldType::Logical);
  if (!index) return {};
  std::vector<int> records;
  sqlite3_stmt* statement = m_selectWhereTrue[*index]->fresh();
  while (sqlite3_step(statement) == SQLITE_ROW) {
    auto at = std::lower_bound(m_recordIds.begin(), m_recordIds.end(), sqlite3_column_int64(statement, 0));
    if (at != m_recordIds.end() && *at == sqlite3_column_int64(statement, 0))
      records.push_back(static_cast<int>(at - m_recordIds.begin()) + 1);
  }
  sqlite3_reset(statement);
  return records;
}

}  // namespace lz
