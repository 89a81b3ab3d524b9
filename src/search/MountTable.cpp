#include "search/MountTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace lz {
namespace {

// The kernel writes space, tab, newline and backslash in mount fields as \ooo.
bool isOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

std::string decodeMountField(std::string_view field) {
  std::string result;
  result.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2]) &&
        isOctalDigit(field[i + 3])) {
      result += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      result += field[i];
    }
  }
  return result;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    fields.push_back(line.substr(start, end - start));
    pos = end;
  }
  return fields;
}

}  // namespace

std::vector<MountEntry> parseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const auto fields = splitFields(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (fields.size() < 3 || fields[0].starts_with('#')) continue;
    entries.push_back({decodeMountField(fields[0]), decodeMountField(fields[1]), std::string(fields[2])});
  }
  return entries;
}

bool isLocalDiskFileSystem(std::string_view type) {
  // Block-device file systems a desktop user keeps files on. Everything else (proc, sysfs,
  // tmpfs, cgroup, overlay, nfs, cifs, sshfs, iso9660 discs, ...) is not a hard disk partition.
  static constexpr std::array<std::string_view, 17> kDiskTypes = {
      "ext2",     "ext3", "ext4", "xfs",   "btrfs", "f2fs",  "jfs",     "reiserfs", "nilfs2",
      "bcachefs", "zfs",  "vfat", "exfat", "ntfs",  "ntfs3", "fuseblk", "hfsplus"};
  return std::find(kDiskTypes.begin(), kDiskTypes.end(), type) != kDiskTypes.end();
}

std::vector<std::string> localDiskMountPoints(const std::vector<MountEntry>& mounts) {
  std::vector<std::string> points;
  for (const auto& entry : mounts)
    if (isLocalDiskFileSystem(entry.type) && entry.mountPoint.starts_with('/')) points.push_back(entry.mountPoint);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

std::vector<MountEntry> readMountTable() {
  std::ifstream file("/proc/self/mounts");
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parseMountTable(text.str());
}

}  // namespace lz
