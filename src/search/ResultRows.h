#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

// The search results as the list shows them, held compactly: a search over a big disk lists
// a million paths. Each path is kept once, as raw bytes (a file name need not be valid text),
// split into its folder, stored once for all the results found in it, and its name. Bytes
// live in fixed-size blocks, so growing the list never copies what it holds.
class ResultRows {
 public:
  ResultRows();
  ~ResultRows();
  ResultRows(const ResultRows&) = delete;
  ResultRows& operator=(const ResultRows&) = delete;

  void append(std::string_view path);
  void clear();

  std::size_t size() const { return m_rows.size(); }
  // The path of row `row` exactly as it was found; empty past the end.
  std::string path(std::size_t row) const;
  // Bytes held for the rows, the blocks' unused ends included.
  std::size_t bytesHeld() const;

 private:
  struct Span {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  struct Row {
    std::uint32_t folder = 0;
    Span name;
  };
  class Blocks;

  std::uint32_t folderIndex(std::string_view folder);

  std::unique_ptr<Blocks> m_bytes;
  std::vector<Span> m_folders;
  std::vector<Row> m_rows;
  // The folders used last: the walkers deliver a folder's matches together, and with one
  // walker per disk a few folders are current at a time.
  static constexpr std::size_t kRecentFolders = 16;
  std::uint32_t m_recent[kRecentFolders] = {};
  std::size_t m_recentNext = 0;
};

}  // namespace lz
