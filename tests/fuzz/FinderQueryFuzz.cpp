// The search text is typed by the user and parsed at every keystroke, and a regular
// expression goes to PCRE2 as typed. Any text, with any of the three options, must parse and
// run over the names without a fault, and the one-entry test must agree with the whole run.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "finder/FileIndex.h"
#include "finder/Query.h"

namespace {

using namespace lz::finder;

const FileIndex& names() {
  static FileIndex* index = [] {
    auto* made = new FileIndex;
    const auto root = made->add(kNoParent, "/data", kDirectory | kRoot, 0, 0);
    const auto photos = made->add(root, "Photos", kDirectory, 0, 10);
    made->add(photos, "Holiday.JPG", 0, 3000, 20);
    made->add(photos,
              "\xE6\x8A\xA5\xE5\x91\x8A"
              "2024.docx",
              0, 500, 40);
    made->add(photos, ".hidden", 0, 1, 1);
    const auto src = made->add(root, "src", kDirectory, 0, 60);
    made->add(src, "main.cpp", 0, 700, 70);
    made->add(src, "a b|c!d*e?f\"g", 0, 5, 90);
    made->add(src, "bad\xFFname\xC3", 0, 40, 140);
    made->add(src, "\xC3\x84rger \xD0\x90\xD0\xB1.txt", 0, 30, 130);
    made->add(root, "", 0, 0, 0);
    made->sortByName();
    return made;
  }();
  return *index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  QueryOptions options;
  options.matchCase = bytes[0] & 1;
  options.wholeWord = bytes[0] & 2;
  options.regex = bytes[0] & 4;
  const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  const Query query = Query::parse(text, options);
  const FileIndex& index = names();
  std::vector<std::uint8_t> matched;
  if (!query.evaluate(index, matched, [] { return false; })) std::abort();
  for (std::uint32_t id = 0; id < index.size(); ++id)
    if ((matched[id] != 0) != query.matches(index, id)) std::abort();
  std::vector<std::uint32_t> ids;
  if (!collectSorted(index, &matched, SortColumn::Name, bytes[0] & 8, ids, [] { return false; })) std::abort();
  (void)wildcardMatch(text, "Holiday.JPG");
  return 0;
}
