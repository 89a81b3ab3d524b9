#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lz {

struct MountEntry {
  std::string source;      // "/dev/sda1", "tmpfs", "server:/export"
  std::string mountPoint;  // octal escapes (\040 for a space) already decoded
  std::string type;        // "ext4", "proc", "nfs4"
};

// The lines of /proc/self/mounts (or /etc/mtab); malformed lines are skipped.
std::vector<MountEntry> parseMountTable(std::string_view text);

// True for file systems that live on a local disk; pseudo, memory, network and layered
// file systems are not.
bool isLocalDiskFileSystem(std::string_view type);

// The search scopes: mount points of local disk file systems, each once, sorted.
std::vector<std::string> localDiskMountPoints(const std::vector<MountEntry>& mounts);

// Reads /proc/self/mounts; empty when it cannot be read.
std::vector<MountEntry> readMountTable();

}  // namespace lz
