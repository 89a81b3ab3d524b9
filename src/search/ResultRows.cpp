/*
 * Stores result paths compactly. Each path is split at its last slash, and the folder part is
 * interned through a ring of recently used folder indices. The name's bytes are copied into
 * Blocks, so a Row holds only a folder index and a Span. path rebuilds a full path by joining the
 * folder's bytes and the name's bytes. clear drops every block and vector together.
 */
#include "search/ResultRows.h"

#include <algorithm>
#include <cstring>

namespace lz {

// Bytes appended into blocks of a fixed size; a piece never spans two blocks, and one longer
// than a block gets a block of its own.
class ResultRows::Blocks {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  Span add(std::string_view bytes) {
    // A new block starts when there is none yet or when the piece would overrun the current one.
    // For example, with 1,048,570 of 1,048,576 bytes used, a 10-byte name opens a new block and
    // leaves 6 bytes unused.
    if (m_blocks.empty() || m_used + bytes.size() > m_blockSize) {
      // A piece longer than 1 MiB gets a block of exactly its size, so the next non-empty piece
      // always opens a fresh block.
      m_blockSize = std::max(kBlockBytes, bytes.size());
      m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
      m_held += m_blockSize;
      m_used = 0;
    }
    Span span{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(m_used),
              static_cast<std::uint32_t>(bytes.size())};
    if (!bytes.empty()) std::memcpy(m_blocks.back().get() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
    return span;
  }
  std::string_view view(const Span& span) const { return {m_blocks[span.block].get() + span.offset, span.length}; }
  std::size_t held() const { return m_held; }

 private:
  std::vector<std::unique_ptr<char[]>> m_blocks;
  std::size_t m_blockSize = 0;
  std::size_t m_used = 0;
  std::size_t m_held = 0;
};

ResultRows::ResultRows() : m_bytes(std::make_unique<Blocks>()) {}

ResultRows::~ResultRows() = default;

std::uint32_t ResultRows::folderIndex(std::string_view folder) {
  // Only the last 16 folders are compared, so a folder pushed out of the ring is stored again
  // under a new index. The size check skips slots that still hold their initial 0 before any
  // folder exists.
  for (std::uint32_t index : m_recent)
    if (index < m_folders.size() && m_bytes->view(m_folders[index]) == folder) return index;
  const auto index = static_cast<std::uint32_t>(m_folders.size());
  m_folders.push_back(m_bytes->add(folder));
  // The new index overwrites the oldest slot, wrapping after 16.
  m_recent[m_recentNext] = index;
  m_recentNext = (m_recentNext + 1) % kRecentFolders;
  return index;
}

void ResultRows::append(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // For "/home/a.txt", the folder is "/home/" with its slash kept and the name is "a.txt". A path
  // without a slash gets an empty folder.
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  Row row;
  row.folder = folderIndex(path.substr(0, nameStart));
  row.name = m_bytes->add(path.substr(nameStart));
  m_rows.push_back(row);
}

void ResultRows::clear() {
  // Replacing Blocks frees every block at once, which leaves every Span in m_folders and m_rows
  // pointing nowhere. Those vectors are emptied in the same call.
  m_bytes = std::make_unique<Blocks>();
  // Swapped with empty ones, so their memory goes too.
  std::vector<Span>().swap(m_folders);
  std::vector<Row>().swap(m_rows);
  std::fill(std::begin(m_recent), std::end(m_recent), 0);
  m_recentNext = 0;
}

std::string ResultRows::path(std::size_t row) const {
  if (row >= m_rows.size()) return {};
  const Row& r = m_rows[row];
  std::string path(m_bytes->view(m_folders[r.folder]));
  path.append(m_bytes->view(r.name));
  return path;
}

std::size_t ResultRows::bytesHeld() const {
  return m_bytes->held() + m_folders.capacity() * sizeof(Span) + m_rows.capacity() * sizeof(Row);
}

}  // namespace lz
