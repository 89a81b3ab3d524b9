/*
 * Tests the file helpers behind folder tabs. They list the plain files of a directory by one or
 * more patterns, format a date and time by style, part and hour mode, and read a file's size and
 * time texts. They also map mode bits and leading dots to attribute words. Each test makes its own
 * files in a fresh TempDir, so results depend only on what the test created.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "WorkspaceFixture.h"
#include "workspace/FileServices.h"

namespace lz {
namespace {

TEST(ListFiles, FilesOnlyPatternsAndMissingDirectory) {
  TempDir dir;
  dir.file("a.txt");
  dir.file("b.doc");
  dir.file("noext");
  dir.file("Kavrin1.ZIP");
  dir.file("tools.zip");
  dir.dir("c");
  dir.dir("d.zip");
  // A single pattern gives directory order, so those results are compared sorted; the two-pattern
  // call below is compared exactly as returned.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // "*.*" also takes "noext", which has no dot. Directories never appear, not even d.zip.
  EXPECT_EQ(sorted(listFiles(dir.path.string(), "*.*")),
            (std::vector<std::string>{"Kavrin1.ZIP", "a.txt", "b.doc", "noext", "tools.zip"}));
  // Matching ignores letter case: "*.zip" also takes the upper-case .ZIP name.
  EXPECT_EQ(sorted(listFiles(dir.path.string(), "*.zip")), (std::vector<std::string>{"Kavrin1.ZIP", "tools.zip"}));
  // A trailing slash on the directory is accepted; with patterns joined by "|", every match of the
  // first comes before any match of the second.
  const auto both = listFiles(dir.path.string() + "/", "*.txt|*.doc");
  EXPECT_EQ(both, (std::vector<std::string>{"a.txt", "b.doc"}));  // pattern by pattern
  // A missing directory gives an empty list, not a failure.
  EXPECT_TRUE(listFiles(dir.path.string() + "/missing", "*.*").empty());
}

TEST(FormatDateTime, StylesPartsAndHourModes) {
  // 14:07:09 in 24-hour form; in 12-hour form the hour reads 02, which the hour-mode cases check.
  const DateTime t{2024, 3, 5, 14, 7, 9};
  struct Case {
    int style, part, hourMode;
    const char* expected;
  };
  // style picks the separators: 2 dashes and colons, 1 unit characters, 3 slashes, 4 none. part
  // picks the fields: 0 all, 1 date, 2 month-day, 3 time, 4 hour-minute, 5 minute-second, 6
  // nothing. hourMode is 1 for 12 hours, 2 for 24, and 0 to follow the last argument.
  const Case cases[] = {
      {2, 0, 2, "2024-03-05 14:07:09"},
      {2, 0, 1, "2024-03-05 02:07:09"},
      {1, 0, 2, "2024年03月05日 14时07分09秒"},
      {3, 0, 2, "2024/03/05 14/07/09"},
      {4, 0, 2, "20240305140709"},
      {9, 1, 2, "2024年03月05日"},  // an unknown style counts as 1; the date loses its blank
      {2, 2, 2, "03-05"},
      {2, 3, 1, "02:07:09"},
      {1, 4, 2, "14时07分"},
      {3, 5, 2, "07/09"},
      {2, 6, 2, ""},
      {2, 0, 0, "2024-03-05 14:07:09"},  // the locale decides: 24 hours here
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatDateTime(t, c.style, c.part, c.hourMode, true), c.expected) << c.style << "/" << c.part;
  // With the last argument false, hour mode 0 gives the 12-hour text, so that flag is what mode 0
  // follows.
  EXPECT_EQ(formatDateTime(t, 2, 3, 0, false), "02:07:09");
  // Midnight in 12-hour mode shows as 12, not 00.
  EXPECT_EQ(formatDateTime({2024, 3, 5, 0, 5, 0}, 2, 4, 1, true), "12:05");
}

TEST(FormatDateTime, LocaleTimeFormats) {
  // %H and %T count as 24-hour; %I, %r and %Ol count as 12-hour.
  EXPECT_TRUE(timeFormatUses24Hours("%H:%M:%S"));
  EXPECT_TRUE(timeFormatUses24Hours("%T"));
  EXPECT_FALSE(timeFormatUses24Hours("%I:%M:%S %p"));
  EXPECT_FALSE(timeFormatUses24Hours("%r"));
  EXPECT_FALSE(timeFormatUses24Hours("%p %Ol时%M分"));
}

TEST(FileDetails, SizesTimesAndAttributes) {
  TempDir dir;
  const std::string big = dir.file("big.bin", "");
  const int fd = open(big.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // 5 GiB plus 7 bytes does not fit in 32 bits, so fileSize must report all of 5368709127.
  ASSERT_EQ(ftruncate(fd, (5LL << 30) + 7), 0);  // sparse: takes no disk space
  close(fd);
  EXPECT_EQ(fileSize(big), (5ULL << 30) + 7);
  // A directory and a missing path both report 0.
  EXPECT_EQ(fileSize(dir.path.string()), 0u);
  EXPECT_EQ(fileSize(dir.path.string() + "/missing"), 0u);

  const FileTimeTexts times = fileTimes(big);
  // 19 characters is the length of "YYYY-MM-DD HH:MM:SS".
  EXPECT_EQ(times.lastWrite.size(), 19u);
  EXPECT_FALSE(times.creation.empty());
  EXPECT_FALSE(times.lastAccess.empty());
  // The day numbers behind the texts, for sorting: 1970-01-01 is day 25569.
  EXPECT_DOUBLE_EQ(dayNumberOf(0, 0), 25569.0);
  // 86400 + 43200 seconds is one and a half days after day 25569, giving 25570.5.
  EXPECT_DOUBLE_EQ(dayNumberOf(86400 + 43200, 0), 25570.5);
  const FileDetails details = fileDetails(big, true, true);
  ASSERT_TRUE(details.lastWriteDay && details.creationDay);
  EXPECT_GT(*details.lastWriteDay, 45000.0);  // after 2023
  // With the second argument false, no last-write day is filled in.
  EXPECT_FALSE(fileDetails(big, false, true).lastWriteDay);
  const FileTimeTexts none = fileTimes(dir.path.string() + "/missing");
  EXPECT_TRUE(none.creation.empty() && none.lastWrite.empty() && none.lastAccess.empty());

  const std::string hidden = dir.file(".profile");
  // A plain file is 32; a leading dot adds 2 (34), read-only mode adds 1 (35), and a directory is
  // 16.
  EXPECT_EQ(fileAttributes(big), 32u);
  EXPECT_EQ(fileAttributes(hidden), 34u);
  chmod(hidden.c_str(), 0444);
  EXPECT_EQ(fileAttributes(hidden), 35u);
  EXPECT_EQ(fileAttributes(dir.path.string()), 16u);
  // Hidden is the leading ".", whatever the other bits say.
  const std::pair<unsigned, bool> skip[] = {{34, true}, {39, true},  {2, true},  {38, true},
                                            {35, true}, {32, false}, {33, false}};
  // Every word with the 2 bit is skipped, and 32 and 33, which lack it, are listed.
  for (const auto& [word, skipped] : skip) EXPECT_EQ(isSkippedInFolderList(word), skipped) << word;
}

}  // namespace
}  // namespace lz
