#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lz::finder {

inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

enum EntryFlag : std::uint8_t {
  kDirectory = 1,
  kRoot = 2,         // a walked root (a mount point or the --root folder); its name is its full path
  kDeleted = 4,      // gone since the walk; skipped everywhere, dropped when the index is saved
  kStatPending = 8,  // size and time not read yet
};

enum class SortColumn { Name = 0, Path = 1, Size = 2, Modified = 3 };

// Same-length case folding for matching without regard to case: ASCII letters and the
// two-byte UTF-8 letters that have a two-byte lower case (Latin-1, Latin Extended-A, Greek,
// Cyrillic). Other bytes, including invalid UTF-8, are copied unchanged.
void foldCase(std::string_view text, char* out);
std::string foldCase(std::string_view text);

// Every file and directory of the walked roots. Names are kept once, one after another in a
// byte arena (each followed by a zero byte), with a parent index per entry in place of a path,
// so a million entries take a few dozen megabytes. Parents always come before their children.
class FileIndex {
 public:
  FileIndex() = default;
  FileIndex(const FileIndex&) = delete;
  FileIndex& operator=(const FileIndex&) = delete;

  std::uint32_t add(std::uint32_t parent, std::string_view name, std::uint8_t flags, std::uint64_t size,
                    std::int64_t mtime);
  void reserve(std::size_t entries, std::size_t arenaBytes);
  void shrinkToFit();

  std::size_t size() const { return m_parent.size(); }
  std::size_t liveCount() const { return m_parent.size() - m_deletedCount; }
  std::string_view name(std::uint32_t id) const {
    return {m_arena.data() + m_offset[id], endOffset(id) - m_offset[id] - 1};
  }
  std::string_view foldedName(std::uint32_t id) const {
    return {m_folded.data() + m_offset[id], endOffset(id) - m_offset[id] - 1};
  }
  std::uint32_t parent(std::uint32_t id) const { return m_parent[id]; }
  std::uint8_t flags(std::uint32_t id) const { return m_flags[id]; }
  bool isDirectory(std::uint32_t id) const { return m_flags[id] & kDirectory; }
  bool isDeleted(std::uint32_t id) const { return m_flags[id] & kDeleted; }
  std::uint64_t fileSize(std::uint32_t id) const { return m_size[id]; }
  std::int64_t mtime(std::uint32_t id) const { return m_mtime[id]; }

  // Full path bytes ("/home/a/b.txt"), and the folder holding the entry ("/home/a").
  std::string fullPath(std::uint32_t id) const;
  std::string folderPath(std::uint32_t id) const;
  void appendPath(std::uint32_t id, std::string& out) const;

  void setStat(std::uint32_t id, std::uint64_t size, std::int64_t mtime);
  bool statPending(std::uint32_t id) const { return m_flags[id] & kStatPending; }
  // Sizes and times for the first sizes.size() entries (those still marked pending).
  void applyStats(const std::vector<std::uint64_t>& sizes, const std::vector<std::uint32_t>& mtimes);
  // Marks an entry gone; propagateDeletions() then marks everything below deleted folders.
  void markDeleted(std::uint32_t id);
  void propagateDeletions();

  // The arenas, for scanning all names at once. Entry ids grow with their arena offset.
  const std::string& arena() const { return m_arena; }
  const std::string& foldedArena() const { return m_folded; }
  std::uint32_t offset(std::uint32_t id) const { return m_offset[id]; }

  // Entry ids of every entry in a column's ascending order (deleted ones included). The name
  // order is kept up to date; the others are made on first use and dropped on changes.
  const std::vector<std::uint32_t>& order(SortColumn column) const;
  void sortByName();
  // After entries were added or deleted: keeps the name order current without a full sort.
  void updateNameOrder(std::uint32_t firstNewId);

  // Writes the index (deleted entries dropped) to `path` atomically (a temporary file then a
  // rename). `scope` names what was walked; load() hands it back.
  // `sizes`/`mtimes` given: written in place of the entries' own (still pending) ones.
  [[nodiscard]] bool save(const std::string& path, const std::string& scope,
                          const std::vector<std::uint64_t>* sizes = nullptr,
                          const std::vector<std::uint32_t>* mtimes = nullptr) const;
  // Reads a saved index; empty when the file is missing, damaged, of another version or made
  // for another scope.
  static std::unique_ptr<FileIndex> load(const std::string& path, const std::string& scope);

  static std::unique_ptr<FileIndex> loadFrom(std::string_view data, const std::string& scope);
  // The checksum a saved file carries over everything after its 40-byte header.
  static std::uint64_t checksumOf(std::string_view payload);

  // Bytes the index holds in memory (arrays, arenas and the name order).
  std::size_t memoryBytes() const;

 private:
  std::size_t endOffset(std::uint32_t id) const { return id + 1 < m_offset.size() ? m_offset[id + 1] : m_arena.size(); }
  bool nameLess(std::uint32_t a, std::uint32_t b) const;
  std::vector<std::uint32_t> makeOrder(SortColumn column) const;

  std::string m_arena;
  std::string m_folded;
  std::vector<std::uint32_t> m_offset;
  std::vector<std::uint32_t> m_parent;
  std::vector<std::uint64_t> m_size;
  std::vector<std::uint32_t> m_mtime;  // seconds since 1970 (until 2106), earlier times as 0
  std::vector<std::uint8_t> m_flags;
  std::size_t m_deletedCount = 0;

  std::vector<std::uint32_t> m_nameOrder;
  mutable std::mutex m_orderMutex;
  mutable std::vector<std::uint32_t> m_otherOrders[3];  // path, size, modified
};

// Makes every large block (the index's arrays, a walk's buffers) a mapping of its own that
// goes back to the system when freed. By default the allocator raises that limit after the
// first large free and then serves such blocks from its heaps, where each rescan left the
// old index's pages behind (measured: +55 MB per rescan of a million names). Called once at
// the start of a program that builds indexes.
void returnLargeBlocksWhenFreed();

// Hands the pages that freed memory left behind back to the system. The allocator keeps them
// otherwise, and each rescan (a new index built while the old one serves) would leave the
// tool larger than before.
void releaseFreeMemory();

// Before the index is read or written: makes its missing folders (0700), narrows the index
// file to 0600 and, when the folder is the tool's own (`ownFolder`), the folder to 0700, and
// removes what a write killed half-way left there. The index names every file on the
// machine, including names from other users' private folders.
void prepareIndexLocation(const std::string& indexFile, bool ownFolder);

}  // namespace lz::finder
