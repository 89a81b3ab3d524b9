// lz-packer: writes one tool archive for the panel to carry.
//
//   lz-packer OUT.zip [--store] NAME=FILE ... [--tree DIR]
//
// Each NAME=FILE pair becomes the entry NAME with the bytes of FILE; --tree adds every regular
// file below DIR under its relative path. Entries are deflated (stored with --store), never
// encrypted, in a fixed order and with a fixed time, so the same inputs give the same bytes.
// A name that is not ASCII is stored in GB18030 without the UTF-8 flag, the way the panel's
// unpacker expects names from the archives of its Windows days. Unix modes travel along, so
// the executables stay executable once unpacked.
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextCodec.h"
#include "settings/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

struct Input {
  std::string name;  // UTF-8, "/" separated
  fs::path file;
};

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Nothing when the name is not valid UTF-8 (GB18030 holds every character).
std::optional<std::string> toGb18030(const std::string& utf8) {
  std::string bytes = lz::utf8ToGb18030(utf8);
  if (lz::gb18030ToUtf8(bytes) != utf8) return std::nullopt;
  return bytes;
}

bool addEntry(zipFile zip, const Input& input, bool store) {
  std::ifstream in(input.file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lz-packer: cannot read %s\n", input.file.c_str());
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto rawName = isAscii(input.name) ? std::optional<std::string>(input.name) : toGb18030(input.name);
  if (!rawName) {
    std::fprintf(stderr, "lz-packer: %s has no GB18030 form\n", input.name.c_str());
    return false;
  }
  struct stat st {};
  const unsigned mode = stat(input.file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;

  zip_fileinfo info{};
  // 2020-01-01 00:00: a fixed time keeps the archive's bytes the same from build to build.
  info.dosDate = ((2020 - 1980) << 25) | (1 << 21) | (1 << 16);
  info.external_fa = (static_cast<uLong>(S_IFREG | mode) << 16);
  const uLong madeByUnix = (3u << 8) | 20u;
  const int method = store ? 0 : Z_DEFLATED;
  const int level = store ? 0 : Z_BEST_COMPRESSION;
  if (zipOpenNewFileInZip4_64(zip, rawName->c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                              -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, 0,
                              bytes.size() >= 0xffffffffu ? 1 : 0) != ZIP_OK)
    return false;
  const bool written =
      bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

int usage() {
  std::fprintf(stderr, "usage: lz-packer OUT.zip [--store] NAME=FILE ... [--tree DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const fs::path output = argv[1];
  bool store = false;
  std::vector<Input> inputs;
  std::vector<Input> treeInputs;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--store") {
      store = true;
    } else if (arg == "--tree") {
      if (++i >= argc) return usage();
      const fs::path root = argv[i];
      std::error_code ec;
      if (!fs::is_directory(root, ec)) continue;  // a tool without extra files
      for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file())
          treeInputs.push_back({it->path().lexically_relative(root).generic_string(), it->path()});
      if (ec) {
        std::fprintf(stderr, "lz-packer: cannot list %s\n", root.c_str());
        return 1;
      }
    } else {
      const auto eq = arg.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) return usage();
      inputs.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
    }
  }
  std::sort(treeInputs.begin(), treeInputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  inputs.insert(inputs.end(), treeInputs.begin(), treeInputs.end());

  // Written beside the target and renamed at the end: a failed run never leaves half an archive.
  lz::ReplacingFile replacing(output);
  zipFile zip = replacing.isOpen() ? zipOpen64(replacing.temporaryPath().c_str(), APPEND_STATUS_CREATE) : nullptr;
  if (!zip) {
    std::fprintf(stderr, "lz-packer: cannot write beside %s\n", output.c_str());
    return 1;
  }
  bool ok = true;
  for (const Input& input : inputs) ok = ok && addEntry(zip, input, store);
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok || !replacing.commit()) {
    std::fprintf(stderr, "lz-packer: %s not written\n", output.c_str());
    return 1;
  }
  return 0;
}
