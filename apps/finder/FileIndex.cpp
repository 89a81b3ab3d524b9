/*
 * Holds a file tree as parallel arrays indexed by id: names back to back in one zero-separated
 * arena, a case-folded copy at the same offsets, parent links, sizes, times, flags, a name order
 * and cached orders for the other columns. add() hands out ids in sequence, and deletions are only
 * flagged until save() drops them. save() refuses a name order that misses a live entry, so
 * updateNameOrder() or sortByName() must follow additions. save() and loadFrom() share one
 * checksummed layout, which loadFrom() also checks for shape.
 */
#include "finder/FileIndex.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "settings/AtomicFile.h"

namespace lz::finder {
namespace {

constexpr char kMagic[8] = {'L', 'Z', 'F', 'I', 'N', 'D', 'X', '\n'};
constexpr std::uint32_t kFormatVersion = 1;

// Copied to and from the file as raw bytes; the fields leave no padding, so 8 + 4 + 4 + 8 + 8 + 8
// = 40.
struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t count;
  std::uint64_t arenaBytes;
  std::uint64_t scopeBytes;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

constexpr std::size_t kBytesPerEntry = 4 + 8 + 4 + 1 + 4;  // parent, size, mtime, flags, name order

// Folds a two-byte UTF-8 code point. Three ranges move up by 0x20 (two of them skip one value
// each) and one range moves up by 0x50. The interleaved ranges pair neighbours, so 0x100 becomes
// 0x101 and 0x139 becomes 0x13A. Results stay below 0x800, so two bytes still hold them.
std::uint32_t lowerTwoByte(std::uint32_t cp) {
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) ||
      (cp >= 0x410 && cp <= 0x42F))
    return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
  return cp;
}

// Detects damage, not tampering: a multiply-xorshift over 8-byte words.
std::uint64_t checksum(const char* data, std::size_t size) {
  // The length seeds the hash, so equal words of different lengths start apart. Words are read by
  // memcpy at any alignment, and the 0 to 7 leftover bytes one by one: 21 bytes take two words and
  // five single bytes.
  std::uint64_t h = 0x243F6A8885A308D3ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) {
    h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
  }
  return h ^ (h >> 31);
}

template <typename T>
void appendArray(std::string& out, const std::vector<T>& values) {
  out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

template <typename T>
const char* readArray(const char* in, std::vector<T>& values, std::size_t count) {
  values.resize(count);  // the file's bytes may be unaligned: copied, never cast
  if (count > 0) std::memcpy(values.data(), in, count * sizeof(T));  // an empty vector has no buffer
  return in + count * sizeof(T);
}

// Tightens a file or folder of ours to `keep` (group and others removed); links are left alone.
void narrowMode(const std::filesystem::path& path, mode_t keep) {
  struct stat st {};
  // Skips a missing path and files of another owner, and does nothing when no bit outside keep is
  // set; set-id and sticky bits go too, so 0644 with keep 0600 becomes 0600.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 07777 & ~keep) != 0) (void)::chmod(path.c_str(), st.st_mode & keep);
}

}  // namespace

// out must hold text.size() bytes: every case keeps its byte count, so the folded text has the
// same length and offsets. Longer UTF-8 sequences and broken bytes are copied unchanged.
void foldCase(std::string_view text, char* out) {
  const std::size_t n = text.size();
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n) {
      // Eight ASCII bytes at once: a byte in 'A'..'Z' gets 0x20 added.
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & kHigh) == 0) {
        // Bytes are below 0x80 and the addends below 0x40, so no byte carries into the next. b +
        // 0x3F has its top bit set when b ≥ 'A', and b + 0x25 when b > 'Z'; the XOR keeps the bit
        // only for 'A'..'Z', and 0x80 >> 2 is 0x20. For 'M' (0x4D) the sums are 0x8C and 0x72, so
        // 0x4D | 0x20 gives 'm'.
        const std::uint64_t atLeastA = word + (0x80 - 'A') * kOnes;
        const std::uint64_t aboveZ = word + (0x80 - 'Z' - 1) * kOnes;
        word |= ((atLeastA ^ aboveZ) & kHigh) >> 2;
        std::memcpy(out + i, &word, 8);
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out[i++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      continue;
    }
    // A lead byte followed by a continuation byte is folded and re-encoded in the same two bytes;
    // a lead byte at the very end is copied as it is.
    if ((c & 0xE0) == 0xC0 && i + 1 < n && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const std::uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      const std::uint32_t lower = lowerTwoByte(cp);
      out[i] = static_cast<char>(0xC0 | (lower >> 6));
      out[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
      i += 2;
      continue;
    }
    out[i++] = static_cast<char>(c);
  }
}

std::string foldCase(std::string_view text) {
  std::string out(text.size(), '\0');
  foldCase(text, out.data());
  return out;
}

// The id is the next index, so ids are dense and in insertion order. The folded copy sits at the
// name's offset, and the mtime is clamped to 32 bits, with negative times becoming 0.
std::uint32_t FileIndex::add(std::uint32_t parent, std::string_view name, std::uint8_t flags, std::uint64_t size,
                             std::int64_t mtime) {
  const auto id = static_cast<std::uint32_t>(m_parent.size());
  const std::size_t offset = m_arena.size();
  m_offset.push_back(static_cast<std::uint32_t>(offset));
  m_arena.append(name);
  m_arena.push_back('\0');
  m_folded.resize(m_arena.size());
  foldCase(name, m_folded.data() + offset);
  m_folded.back() = '\0';
  m_parent.push_back(parent);
  m_size.push_back(size);
  m_mtime.push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(mtime, 0, 0xFFFFFFFFll)));
  m_flags.push_back(flags);
  return id;
}

void FileIndex::reserve(std::size_t entries, std::size_t arenaBytes) {
  m_arena.reserve(arenaBytes);
  m_folded.reserve(arenaBytes);
  m_offset.reserve(entries);
  m_parent.reserve(entries);
  m_size.reserve(entries);
  m_mtime.reserve(entries);
  m_flags.reserve(entries);
}

void FileIndex::shrinkToFit() {
  m_arena.shrink_to_fit();
  m_folded.shrink_to_fit();
  m_offset.shrink_to_fit();
  m_parent.shrink_to_fit();
  m_size.shrink_to_fit();
  m_mtime.shrink_to_fit();
  m_flags.shrink_to_fit();
  m_nameOrder.shrink_to_fit();
}

// Collects ids from id up to a root, then appends names root first. A '/' goes before a name
// unless out is empty or already ends in one, so a root name ending in '/' is not doubled. chain
// is one reused buffer per thread.
void FileIndex::appendPath(std::uint32_t id, std::string& out) const {
  thread_local std::vector<std::uint32_t> chain;
  chain.clear();
  for (std::uint32_t at = id; at != kNoParent; at = m_parent[at]) chain.push_back(at);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += name(*it);
  }
}

std::string FileIndex::fullPath(std::uint32_t id) const {
  std::string path;
  path.reserve(128);
  appendPath(id, path);
  return path;
}

std::string FileIndex::folderPath(std::uint32_t id) const {
  return m_parent[id] == kNoParent ? std::string() : fullPath(m_parent[id]);
}

// Clearing kStatPending keeps applyStats() and save() from overwriting these values.
void FileIndex::setStat(std::uint32_t id, std::uint64_t size, std::int64_t mtime) {
  m_size[id] = size;
  m_mtime[id] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(mtime, 0, 0xFFFFFFFFll));
  m_flags[id] &= static_cast<std::uint8_t>(~kStatPending);
}

// Fills only entries still pending, so values from setStat() win, and only up to the shortest of
// the three lengths. Then the cached orders in slots 1 and 2 are cleared so they are rebuilt from
// the new values.
void FileIndex::applyStats(const std::vector<std::uint64_t>& sizes, const std::vector<std::uint32_t>& mtimes) {
  const std::size_t n = std::min({sizes.size(), mtimes.size(), size()});
  for (std::size_t id = 0; id < n; ++id) {
    if (!(m_flags[id] & kStatPending)) continue;
    m_size[id] = sizes[id];
    m_mtime[id] = mtimes[id];
    m_flags[id] &= static_cast<std::uint8_t>(~kStatPending);
  }
  std::lock_guard lock(m_orderMutex);
  m_otherOrders[1] = {};
  m_otherOrders[2] = {};
}

void FileIndex::markDeleted(std::uint32_t id) {
  if (m_flags[id] & kDeleted) return;
  m_flags[id] |= kDeleted;
  ++m_deletedCount;
}

// One pass in id order reaches whole subtrees because a parent's id is below its children's, as
// loadFrom() checks: a grandchild meets its parent already marked.
void FileIndex::propagateDeletions() {
  for (std::uint32_t id = 0; id < m_parent.size(); ++id) {
    const std::uint32_t parent = m_parent[id];
    if (parent != kNoParent && (m_flags[parent] & kDeleted)) markDeleted(id);
  }
}

// A strict total order: folded names, then exact bytes, then id, so names equal in every byte
// still sort in a fixed order.
bool FileIndex::nameLess(std::uint32_t a, std::uint32_t b) const {
  const int folded = foldedName(a).compare(foldedName(b));
  if (folded != 0) return folded < 0;
  const int exact = name(a).compare(name(b));
  return exact != 0 ? exact < 0 : a < b;
}

void FileIndex::sortByName() {
  // Sorting (8-byte name prefix, id) pairs keeps most comparisons inside one cache line.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(size());
  for (std::uint32_t id = 0; id < size(); ++id) {
    const std::string_view folded = foldedName(id);
    // The first eight folded bytes are packed big-endian and zero-padded, so "ab" gives
    // 0x6162000000000000. Names hold no zero byte and a shorter name sorts first, so prefixes
    // order like the names and nameLess only settles equal prefixes.
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = (prefix << 8) | (i < folded.size() ? static_cast<unsigned char>(folded[i]) : 0u);
    keys[id] = {prefix, id};
  }
  std::sort(keys.begin(), keys.end(), [this](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return nameLess(x.second, y.second);
  });
  m_nameOrder.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) m_nameOrder[i] = keys[i].second;
  std::lock_guard lock(m_orderMutex);
  for (auto& other : m_otherOrders) other = {};
}

// firstNewId is the first id added since the last ordering. Deleted ids leave the order, and the
// new live ones are sorted alone and merged in one linear pass; both inputs follow nameLess, as
// std::merge needs.
void FileIndex::updateNameOrder(std::uint32_t firstNewId) {
  std::erase_if(m_nameOrder, [this](std::uint32_t id) { return isDeleted(id); });
  std::vector<std::uint32_t> added;
  for (std::uint32_t id = firstNewId; id < size(); ++id)
    if (!isDeleted(id)) added.push_back(id);
  std::sort(added.begin(), added.end(), [this](std::uint32_t a, std::uint32_t b) { return nameLess(a, b); });
  std::vector<std::uint32_t> merged;
  merged.reserve(m_nameOrder.size() + added.size());
  std::merge(m_nameOrder.begin(), m_nameOrder.end(), added.begin(), added.end(), std::back_inserter(merged),
             [this](std::uint32_t a, std::uint32_t b) { return nameLess(a, b); });
  m_nameOrder = std::move(merged);
  std::lock_guard lock(m_orderMutex);
  for (auto& other : m_otherOrders) other = {};
}

// The name order is read without the lock. Another column's order is built on first request under
// m_orderMutex and cached until one of the sorting or stat calls clears it.
const std::vector<std::uint32_t>& FileIndex::order(SortColumn column) const {
  if (column == SortColumn::Name) return m_nameOrder;
  std::lock_guard lock(m_orderMutex);
  auto& cached = m_otherOrders[static_cast<int>(column) - 1];
  if (cached.empty() && !m_nameOrder.empty()) cached = makeOrder(column);
  return cached;
}

std::vector<std::uint32_t> FileIndex::makeOrder(SortColumn column) const {
  const std::size_t n = size();
  std::vector<std::uint32_t> rank(n, 0);
  // rank[id] is an id's place in the name order and breaks ties; ids missing from the name order
  // are left out of every result.
  for (std::uint32_t i = 0; i < m_nameOrder.size(); ++i) rank[m_nameOrder[i]] = i;
  std::vector<std::uint32_t> result;
  result.reserve(m_nameOrder.size());
  switch (column) {
    case SortColumn::Path: {
      // By folder, then by name: folders in depth-first order with their children by name, so
      // the children of each folder are listed in a row.
      std::vector<std::uint32_t> start(n + 1, 0);
      // A counting sort groups children by parent: start[p + 1] first counts p's children, the
      // prefix sum makes start[p] the start of p's block, and walking the name order fills each
      // block by name. Subfolders are pushed in reverse so the first by name is popped next. A
      // root R with folders a and c and file b gives R, a, b, c, then a's children and everything
      // below a, then c's children.
      std::vector<std::uint32_t> roots;
      for (std::uint32_t id : m_nameOrder) {
        if (m_parent[id] == kNoParent)
          roots.push_back(id);
        else
          ++start[m_parent[id] + 1];
      }
      for (std::size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
      std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
      std::vector<std::uint32_t> children(n);
      for (std::uint32_t id : m_nameOrder)
        if (m_parent[id] != kNoParent) children[fill[m_parent[id]]++] = id;
      result.insert(result.end(), roots.begin(), roots.end());
      std::vector<std::uint32_t> stack(roots.rbegin(), roots.rend());
      while (!stack.empty()) {
        const std::uint32_t dir = stack.back();
        stack.pop_back();
        result.insert(result.end(), children.begin() + start[dir], children.begin() + start[dir + 1]);
        for (std::uint32_t i = start[dir + 1]; i > start[dir]; --i)
          if (isDirectory(children[i - 1])) stack.push_back(children[i - 1]);
      }
      break;
    }
    // The (value, rank) pairs sort ascending, so equal values keep name order; the rank maps back
    // to an id through m_nameOrder.
    case SortColumn::Size:
    case SortColumn::Modified: {
      std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
      keys.reserve(m_nameOrder.size());
      for (std::uint32_t id : m_nameOrder)
        keys.emplace_back(column == SortColumn::Size ? m_size[id] : m_mtime[id], rank[id]);
      std::sort(keys.begin(), keys.end());
      for (const auto& key : keys) result.push_back(m_nameOrder[key.second]);
      break;
    }
    case SortColumn::Name:
      result = m_nameOrder;
      break;
  }
  return result;
}

bool FileIndex::save(const std::string& path, const std::string& scope, const std::vector<std::uint64_t>* newSizes,
                     const std::vector<std::uint32_t>* newMtimes) const {
  // Live entries are renumbered in order: with ids 0, 1 and 2 and id 1 deleted, 2 becomes 1, and
  // parent links are rewritten through newId.
  std::vector<std::uint32_t> newId(size(), kNoParent);
  std::uint32_t count = 0;
  for (std::uint32_t id = 0; id < size(); ++id)
    if (!isDeleted(id)) newId[id] = count++;
  std::vector<std::uint32_t> parents, mtimes, order;
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint8_t> flags;
  std::string arena;
  parents.reserve(count);
  mtimes.reserve(count);
  sizes.reserve(count);
  flags.reserve(count);
  arena.reserve(m_arena.size());
  for (std::uint32_t id = 0; id < size(); ++id) {
    if (isDeleted(id)) continue;
    parents.push_back(m_parent[id] == kNoParent ? kNoParent : newId[m_parent[id]]);
    // Given stats replace only pending entries, whose written flags lose kStatPending; this index
    // itself is not changed.
    const bool given =
        newSizes && newMtimes && id < newSizes->size() && id < newMtimes->size() && (m_flags[id] & kStatPending);
    sizes.push_back(given ? (*newSizes)[id] : m_size[id]);
    mtimes.push_back(given ? (*newMtimes)[id] : m_mtime[id]);
    flags.push_back(given ? static_cast<std::uint8_t>(m_flags[id] & ~kStatPending) : m_flags[id]);
    arena.append(name(id));
    arena.push_back('\0');
  }
  order.reserve(count);
  for (std::uint32_t id : m_nameOrder)
    if (!isDeleted(id)) order.push_back(newId[id]);
  // The name order must list each live entry; after add() without a reordering it falls short, and
  // nothing is written.
  if (order.size() != count) return false;

  // Layout: scope, parents, sizes, mtimes, flags, zero-ended names, then the name order; the
  // checksum covers this payload but not the header.
  std::string payload;
  payload.reserve(scope.size() + count * kBytesPerEntry + arena.size());
  payload += scope;
  appendArray(payload, parents);
  appendArray(payload, sizes);
  appendArray(payload, mtimes);
  appendArray(payload, flags);
  payload += arena;
  appendArray(payload, order);

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kFormatVersion;
  header.count = count;
  header.arenaBytes = arena.size();
  header.scopeBytes = scope.size();
  header.checksum = checksum(payload.data(), payload.size());

  // The replacement takes the old file's mode: a file left readable by others is narrowed first.
  narrowMode(path, S_IRUSR | S_IWUSR);
  ReplacingFile file(path);
  return file.write(std::string_view(reinterpret_cast<const char*>(&header), sizeof header)) && file.write(payload) &&
         file.commit(S_IRUSR | S_IWUSR);
}

std::unique_ptr<FileIndex> FileIndex::load(const std::string& path, const std::string& scope) {
  // Mapped, not read: the arrays are copied once, straight from the page cache.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* mapped = MAP_FAILED;
  // Files shorter than a header are not mapped; the descriptor can be closed right away because a
  // mapping lasts until munmap.
  if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(Header)))
    mapped = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return nullptr;
  const std::string_view data(static_cast<const char*>(mapped), static_cast<std::size_t>(st.st_size));
  auto index = loadFrom(data, scope);
  ::munmap(mapped, data.size());
  return index;
}

std::unique_ptr<FileIndex> FileIndex::loadFrom(std::string_view data, const std::string& scope) {
  Header header;
  if (data.size() < sizeof header) return nullptr;
  std::memcpy(&header, data.data(), sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kFormatVersion) return nullptr;
  const std::size_t payloadSize = data.size() - sizeof header;
  const std::uint64_t count = header.count;
  // Each part is bounded before summing, so the sum cannot wrap: count 2, scope 5 and arena 10
  // need a payload of 5 + 10 + 42 = 57 bytes.
  if (header.scopeBytes > payloadSize || header.arenaBytes > payloadSize ||
      header.scopeBytes + header.arenaBytes + count * kBytesPerEntry != payloadSize)
    return nullptr;
  const char* in = data.data() + sizeof header;
  if (checksum(in, payloadSize) != header.checksum) return nullptr;
  // An index written for another scope counts as absent.
  if (std::string_view(in, header.scopeBytes) != scope) return nullptr;
  in += header.scopeBytes;

  auto index = std::make_unique<FileIndex>();
  in = readArray(in, index->m_parent, count);
  in = readArray(in, index->m_size, count);
  in = readArray(in, index->m_mtime, count);
  in = readArray(in, index->m_flags, count);
  index->m_arena.assign(in, header.arenaBytes);
  in += header.arenaBytes;
  readArray(in, index->m_nameOrder, count);

  // A file that passed the checksum is still checked for shape, so a bad writer cannot make
  // the program read outside its arrays.
  const std::string& arena = index->m_arena;
  // The trailing zero means memchr below always finds one; the names found must number exactly
  // count.
  if ((count > 0 && arena.empty()) || (!arena.empty() && arena.back() != '\0')) return nullptr;
  index->m_offset.reserve(count);
  for (std::size_t pos = 0; pos < arena.size();) {
    index->m_offset.push_back(static_cast<std::uint32_t>(pos));
    const void* zero = std::memchr(arena.data() + pos, '\0', arena.size() - pos);
    pos = static_cast<const char*>(zero) - arena.data() + 1;
  }
  if (index->m_offset.size() != count) return nullptr;
  std::vector<std::uint8_t> seen(count, 0);
  // Parents must be earlier folder entries, exactly the parentless entries carry kRoot, and the
  // name order must be a permutation: count values, each below count, none repeated. kDeleted is
  // cleared because a loaded entry is live.
  for (std::uint32_t id = 0; id < count; ++id) {
    const std::uint32_t parent = index->m_parent[id];
    if (parent != kNoParent && (parent >= id || !(index->m_flags[parent] & kDirectory))) return nullptr;
    if ((parent == kNoParent) != ((index->m_flags[id] & kRoot) != 0)) return nullptr;
    index->m_flags[id] &= static_cast<std::uint8_t>(~kDeleted);
    const std::uint32_t ordered = index->m_nameOrder[id];
    if (ordered >= count || seen[ordered]) return nullptr;
    seen[ordered] = 1;
  }
  // The folded copy is not stored in the file; it is rebuilt here from the arena.
  index->m_folded.resize(arena.size());
  foldCase(arena, index->m_folded.data());
  return index;
}

// Allocations of 128 KiB or more then get their own mappings, which go back to the system when
// freed.
void returnLargeBlocksWhenFreed() {
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // a fixed threshold also ends its adjustment
}

// Asks malloc to return free heap memory to the system.
void releaseFreeMemory() {
  ::malloc_trim(0);
}

// Missing folders are collected from the deepest up to the first existing one, then made from the
// shallowest down as 0700. chmod follows each successful mkdir since the umask can reduce mkdir's
// mode. The index file is then narrowed to 0600.
void prepareIndexLocation(const std::string& indexFile, bool ownFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(indexFile).parent_path();
  if (folder.empty()) return;
  // Folders made for the index are the owner's alone, whatever the umask.
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty() && at != at.root_path() && !fs::exists(at, error); at = at.parent_path())
    missing.push_back(at);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::mkdir(it->c_str(), S_IRWXU) == 0) (void)::chmod(it->c_str(), S_IRWXU);
  // A folder named on the command line may be shared (/tmp): only the tool's own is narrowed.
  if (ownFolder) narrowMode(folder, S_IRWXU);
  narrowMode(indexFile, S_IRUSR | S_IWUSR);
  removeLeftoverTemporaries(folder);
}

std::uint64_t FileIndex::checksumOf(std::string_view payload) {
  return checksum(payload.data(), payload.size());
}

// Counts capacities by element width (1, 4 or 8 bytes); the cached non-name orders are left out.
std::size_t FileIndex::memoryBytes() const {
  std::size_t bytes = m_arena.capacity() + m_folded.capacity() + m_flags.capacity();
  bytes += (m_offset.capacity() + m_parent.capacity() + m_mtime.capacity() + m_nameOrder.capacity()) * 4;
  bytes += m_size.capacity() * 8;
  return bytes;
}

}  // namespace lz::finder
