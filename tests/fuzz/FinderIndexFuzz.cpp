// The saved file-name index is read at every start of the search tool. Whatever its bytes,
// loading gives either nothing or an index that every later use (paths, sort orders,
// queries, saving again) can walk without reading outside its arrays.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "finder/FileIndex.h"
#include "finder/Query.h"

namespace {

using lz::finder::FileIndex;

constexpr std::size_t kHeaderBytes = 40;
constexpr std::size_t kScopeField = 24;
constexpr std::size_t kChecksumField = 32;

void use(const FileIndex& index) {
  for (std::uint32_t id = 0; id < index.size(); ++id) {
    (void)index.fullPath(id);
    (void)index.folderPath(id);
  }
  for (auto column : {lz::finder::SortColumn::Path, lz::finder::SortColumn::Size, lz::finder::SortColumn::Modified})
    (void)index.order(column);
  for (const char* text : {"a", "path:a/b", "*.t?t", "ext:txt !x"}) {
    const auto query = lz::finder::Query::parse(text, {});
    std::vector<std::uint8_t> matched;
    std::vector<std::uint32_t> ids;
    if (query.evaluate(index, matched, [] { return false; }))
      (void)lz::finder::collectSorted(index, &matched, lz::finder::SortColumn::Path, true, ids, [] { return false; });
  }
}

// The scope the file names, so a file passes that check when its shape allows.
std::string scopeOf(std::string_view data) {
  if (data.size() < kHeaderBytes) return {};
  std::uint64_t scopeBytes = 0;
  std::memcpy(&scopeBytes, data.data() + kScopeField, sizeof scopeBytes);
  if (scopeBytes > data.size() - kHeaderBytes) return {};
  return std::string(data.substr(kHeaderBytes, scopeBytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  const std::string scope = scopeOf(data);
  if (auto index = FileIndex::loadFrom(data, scope)) use(*index);
  // Random bytes rarely carry the right checksum: the same bytes with it mended reach the
  // checks of the file's shape behind it.
  if (size >= kHeaderBytes) {
    std::string mended(data);
    const std::uint64_t sum = FileIndex::checksumOf(data.substr(kHeaderBytes));
    std::memcpy(mended.data() + kChecksumField, &sum, sizeof sum);
    if (auto index = FileIndex::loadFrom(mended, scope)) use(*index);
  }
  return 0;
}
