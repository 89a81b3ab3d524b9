/*
 * Checks that parseMountTable splits mount-table text into source, mount point and type for each
 * line, decoding the \040 escape to a space. It also checks that localDiskMountPoints keeps only
 * the mount points of disk file systems, each once, in sorted order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "search/MountTable.h"

namespace lz {
namespace {

using ::testing::ElementsAre;

// Of these twelve lines, the ten with fields become entries, duplicates included; the line without
// separators and the blank line yield none.
constexpr const char* kMounts =
    "proc /proc proc rw,relatime 0 0\n"
    "sysfs /sys sysfs rw 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
    "/dev/sdb1 /media/me/My\\040Disk exfat rw 0 0\n"
    "server:/export /mnt/nfs nfs4 rw 0 0\n"
    "overlay /var/lib/docker/overlay2/x/merged overlay rw 0 0\n"
    "/dev/nvme0n1p3 /home btrfs rw 0 0\n"
    "/dev/nvme0n1p3 /home btrfs rw 0 0\n"
    "broken-line\n"
    "\n";

TEST(MountTable, ParsesFieldsAndDecodesEscapes) {
  const auto entries = parseMountTable(kMounts);
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[2].source, "/dev/nvme0n1p2");
  EXPECT_EQ(entries[2].mountPoint, "/");
  EXPECT_EQ(entries[2].type, "ext4");
  EXPECT_EQ(entries[5].mountPoint, "/media/me/My Disk");
}

TEST(MountTable, ScopesAreLocalDiskMountPointsOnceInOrder) {
  EXPECT_THAT(localDiskMountPoints(parseMountTable(kMounts)),
              ElementsAre("/", "/boot/efi", "/home", "/media/me/My Disk"));
  EXPECT_TRUE(localDiskMountPoints(parseMountTable("proc /proc proc rw 0 0\n")).empty());
}

}  // namespace
}  // namespace lz
