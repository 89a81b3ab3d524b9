/*
 * Tests IniFile and the free section helpers against files as the Windows profile functions read
 * them. Such files hold GB18030 bytes on disk, with UTF-8 strings in the API, case-insensitive
 * section and key names, trimmed values, and CR, LF or CR LF as line ends. Writes change only the
 * target line and keep the file's break style. They go through a temporary file, refuse text that
 * would alter the line structure, and are serialised across threads even under different spellings
 * of one path. readIniSectionKeys and removeIniKey need the section name's exact letter case.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>

#include "TestFiles.h"
#include "platform/TextCodec.h"
#include "settings/IniFile.h"

namespace lz {
namespace {

using test::raw;
using test::readFile;
using test::TempDir;
using test::writeFile;

// A file as the Windows program leaves it: GBK bytes, CRLF, plus hand edits.
const std::string kWindowsFile =
    "; written by hand=not a key\r\n"
    "[inte]\r\n"
    "ine = ture \r\n"
    "inein=C:\\Program Files\\@BROWSER@\\b.exe\r\n"  // see windowsFile()
    "INE=second of the name\r\n"
    "[style]\r\n"
    "style=6\r\n"
    "a line without equals\r\n"
    "  ;k=commented out\r\n"
    "[INTE]\r\n"
    "ine=duplicate section\r\n"
    "[chengxu]\r\n"
    "Kavrin\xB0\xE6\xB1\xBE=2.1\r\n"  // Kavrin版本 in GBK
    "Zeldor=http://a/?x=1!http://a/?y=2\r\n"
    "snip=\"33554506, 74\"\r\n"
    "single='x'\r\n"
    "half=\"x\r\n"
    "note=v ; not a comment\r\n"
    "\x81\x41=letter-like trail byte\r\n"  // 丄: its second byte is "A"
    "[wenjianjia]\r\n"
    "\xCE\xC4\xB5\xB5=D:\\Docs\r\n"  // 文档
    "empty=\r\n"
    "last=no line break";

// Replaces the placeholder with the GB18030 bytes of a UTF-8 folder name, so the file on disk
// holds those bytes and the reader must decode them back to UTF-8.
std::string windowsFile() {
  std::string file = kWindowsFile;
  const std::string placeholder = "@BROWSER@";
  file.replace(file.find(placeholder), placeholder.size(), utf8ToGb18030("浏览器"));
  return file;
}

TEST(IniFile, ReadsLikeTheProfileFunctions) {
  TempDir dir;
  writeFile(dir / "config.ini", windowsFile());
  IniFile ini(dir / "config.ini");
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  // Lines without "=" and lines starting with ";" after blanks read as empty under any name, a ";"
  // later in a value is kept, and quotes are dropped only as a matching pair, so "half" keeps its
  // lone quote.
  const Case cases[] = {
      {"inte", "ine", "ture"},  // blanks around key and value are trimmed
      {"INTE", "Ine", "ture"},  // names ignore letter case; the first key of a name wins
      {"inte", "inein", "C:\\Program Files\\浏览器\\b.exe"},
      {"style", "style", "6"},
      {"style", "a line without equals", ""},
      {"style", ";k", ""},
      {"style", "k", ""},
      {"chengxu", "Kavrin版本", "2.1"},
      {"chengxu", "kavrin版本", "2.1"},
      {"chengxu", "Zeldor", "http://a/?x=1!http://a/?y=2"},  // "=" inside a value
      {"chengxu", "snip", "33554506, 74"},                   // surrounding quotes are dropped
      {"chengxu", "single", "x"},
      {"chengxu", "half", "\"x"},
      {"chengxu", "note", "v ; not a comment"},
      {"chengxu", "丄", "letter-like trail byte"},
      {"chengxu", "乤", ""},  // differs from 丄 only in the case of its trail byte
      {"wenjianjia", "文档", "D:\\Docs"},
      {"wenjianjia", "empty", ""},
      {"wenjianjia", "last", "no line break"},
      {"missing", "ine", ""},
      {"inte", "missing", ""},
  };
  // A missing section or key reads as "", the same as an empty value.
  for (const Case& c : cases) EXPECT_EQ(ini.readSetting(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(IniFile, MissingFileAndGarbageReadAsEmptyOrReplaced) {
  TempDir dir;
  EXPECT_EQ(IniFile(dir / "none.ini").readSetting("inte", "ine"), "");
  EXPECT_EQ(IniFile(dir.path()).readSetting("inte", "ine"), "");  // a folder, not a file

  // Junk and NUL bytes around [a] do not stop the read, and the byte that is not GBK becomes
  // U+FFFD, whose UTF-8 form starts the expected value.
  writeFile(dir / "garbage.ini", raw("\xFF\xFE\0\x01junk\n[a]\nk=\xFF"
                                     "ok\n\0\0"));
  EXPECT_EQ(IniFile(dir / "garbage.ini").readSetting("a", "k"), "\xEF\xBF\xBDok");
}

TEST(IniFile, LongValuesAreCutOnCharacterBoundaries) {
  TempDir dir;
  const std::string ascii(100'000, 'x');
  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "\xD6\xD0";  // 中 in GBK
  writeFile(dir / "long.ini", "[a]\r\nbig=" + ascii + "\r\nwide=" + wide + "\r\nafter=1\r\n");
  IniFile ini(dir / "long.ini");
  // An ASCII value is cut at exactly kMaxValueBytes bytes; the 6000-byte GBK value, at two bytes
  // per character, gives kMaxValueBytes / 2 whole characters, and the line after a cut value is
  // still read.
  EXPECT_EQ(ini.readSetting("a", "big"), std::string(IniFile::kMaxValueBytes, 'x'));
  std::string expectedWide;
  for (std::size_t i = 0; i < IniFile::kMaxValueBytes / 2; ++i) expectedWide += "中";
  EXPECT_EQ(ini.readSetting("a", "wide"), expectedWide);
  EXPECT_EQ(ini.readSetting("a", "after"), "1");
}

TEST(IniFile, WritesChangeOnlyTheKeysLine) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // A replaced value keeps the text up to "k = " and loses all of the old value, " ; x" included.
  // A new key goes just after its section's last key line, ahead of blank and comment lines. A
  // break is added first when the last line has none.
  const Case cases[] = {
      {"creates the file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"replaces in place", "; c\r\n[s]\r\nk = old ; x\r\nz=1\r\n", "s", "k", "new",
       "; c\r\n[s]\r\nk = new\r\nz=1\r\n"},
      {"keeps the file's spelling", "[Size]\r\nLeft=1\r\n", "size", "left", "5", "[Size]\r\nLeft=5\r\n"},
      {"keeps a lone LF", "[s]\nk=1\nx=2\n", "s", "k", "2", "[s]\nk=2\nx=2\n"},
      {"new key after the last key", "[s]\r\na=1\r\n; about t\r\n\r\n[t]\r\nb=2\r\n", "s", "c", "3",
       "[s]\r\na=1\r\nc=3\r\n; about t\r\n\r\n[t]\r\nb=2\r\n"},
      {"new key in a section without keys", "[s]\r\n\r\n[t]\r\n", "s", "c", "3", "[s]\r\nc=3\r\n\r\n[t]\r\n"},
      {"new section after a last line without break", "[s]\r\na=1", "t", "b", "2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
      {"new key after a last line without break", "[s]\r\na=1", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
      {"only the first of duplicate sections", "[s]\r\na=1\r\n[S]\r\nb=1\r\n", "s", "b", "2",
       "[s]\r\na=1\r\nb=2\r\n[S]\r\nb=1\r\n"},
      {"the first of duplicate keys", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\nK=2\r\n"},
      {"GB18030 bytes", "", "chengxu", "Kavrin版本", "二.0", "[chengxu]\r\nKavrin\xB0\xE6\xB1\xBE=\xB6\xFE.0\r\n"},
      {"garbage elsewhere survives", raw("\xFF\0x\r\n[s]\r\nk=1\r\n"), "s", "k", "2", raw("\xFF\0x\r\n[s]\r\nk=2\r\n")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // An empty "before" means no file at all, so the first case also checks creation.
    if (!c.before.empty()) writeFile(dir / "config.ini", c.before);
    IniFile ini(dir / "config.ini");
    EXPECT_TRUE(ini.writeSetting(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(readFile(dir / "config.ini"), c.after) << c.name;
    // Each case then reads back the value it wrote, through the same object.
    EXPECT_EQ(ini.readSetting(c.section, c.key), c.value) << c.name;
  }
}

// CR, LF and CR LF all end a line, and a write keeps the file's own style.
TEST(IniFile, EveryLineBreakStyleReadsAndWritesAlike) {
  struct Case {
    const char* name;
    std::string before;
    std::string afterWritingNewKey;      // [s] n=9
    std::string afterWritingNewSection;  // [t] b=2
  };
  const Case cases[] = {
      {"CR only", "[s]\rk=1\rx=2\r", "[s]\rk=1\rx=2\rn=9\r", "[s]\rk=1\rx=2\r[t]\rb=2\r"},
      {"CR only, last line unended", "[s]\rk=1\rx=2", "[s]\rk=1\rx=2\rn=9\r", "[s]\rk=1\rx=2\r[t]\rb=2\r"},
      {"LF only", "[s]\nk=1\nx=2\n", "[s]\nk=1\nx=2\nn=9\n", "[s]\nk=1\nx=2\n[t]\nb=2\n"},
      {"CR LF", "[s]\r\nk=1\r\nx=2\r\n", "[s]\r\nk=1\r\nx=2\r\nn=9\r\n", "[s]\r\nk=1\r\nx=2\r\n[t]\r\nb=2\r\n"},
      // The first break decides; every other one still ends its line.
      {"mixed", "[s]\rk=1\nx=2\r\n", "[s]\rk=1\nx=2\r\nn=9\r", "[s]\rk=1\nx=2\r\n[t]\rb=2\r"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "config.ini", c.before);
    IniFile ini(dir / "config.ini");
    EXPECT_EQ(ini.readSetting("s", "k"), "1") << c.name;
    EXPECT_EQ(ini.readSetting("s", "x"), "2") << c.name;  // no "\r" left in a value

    ASSERT_TRUE(ini.writeSetting("s", "n", "9")) << c.name;
    EXPECT_EQ(readFile(dir / "config.ini"), c.afterWritingNewKey) << c.name;
    // The same IniFile object is reused after the file is rewritten under it, so each write must
    // start from the file's current bytes.
    writeFile(dir / "config.ini", c.before);
    ASSERT_TRUE(ini.writeSetting("t", "b", "2")) << c.name;
    EXPECT_EQ(readFile(dir / "config.ini"), c.afterWritingNewSection) << c.name;

    // Rewriting an existing key changes its value only, whatever the line break.
    writeFile(dir / "config.ini", c.before);
    // Upper-case names still find the section and key, and the line keeps its own "k" spelling.
    ASSERT_TRUE(ini.writeSetting("S", "K", "7")) << c.name;
    std::string expected = c.before;
    expected.replace(expected.find("k=1"), 3, "k=7");
    EXPECT_EQ(readFile(dir / "config.ini"), expected) << c.name;
  }
  TempDir dir;
  // readIniSectionKeys also ends lines at a lone CR.
  writeFile(dir / "cr.ini", "[wenjianjia]\ra=1\rb=2\r");
  EXPECT_EQ(readIniSectionKeys(dir / "cr.ini", "wenjianjia"), (std::vector<std::string>{"a", "b"}));
}

// A section name ends at its first "]"; a header without one ends the section above and
// starts none, as Windows reads it ("[A] x=1 [B y=2" has no A/y).
TEST(IniFile, SectionHeadersEndAtTheFirstClosingBracket) {
  TempDir dir;
  writeFile(dir / "config.ini",
            "[chengxu] ;old [cx]\r\nKavrin=a\r\n"
            "[size]]x\r\nleft=5\r\n"
            "[broken\r\nk=no section\r\n"
            "[\xD6\xD0]\r\nm=gb\r\n");  // 中: GBK bytes, neither is "]"
  IniFile ini(dir / "config.ini");
  EXPECT_EQ(ini.readSetting("chengxu", "Kavrin"), "a");
  EXPECT_EQ(ini.readSetting("cx", "Kavrin"), "");
  EXPECT_EQ(ini.readSetting("size", "left"), "5");
  EXPECT_EQ(ini.readSetting("broken", "k"), "");
  // The broken header ends [size], so k is found neither there nor in a section named after the
  // broken text.
  EXPECT_EQ(ini.readSetting("size", "k"), "");
  EXPECT_EQ(ini.readSetting("[broken", "k"), "");
  EXPECT_EQ(ini.readSetting("中", "m"), "gb");

  // A key written to [size] goes inside it, above the broken header, and reads back.
  ASSERT_TRUE(ini.writeSetting("size", "k", "in size"));
  // The new key lands after left=5 and before the broken header, which is where the reader's
  // [size] ends.
  EXPECT_NE(readFile(dir / "config.ini").find("left=5\r\nk=in size\r\n[broken\r\n"), std::string::npos);
  EXPECT_EQ(ini.readSetting("size", "k"), "in size");

  // Writing finds the section the reader finds, instead of adding a duplicate.
  ASSERT_TRUE(ini.writeSetting("chengxu", "Zeldor", "b"));
  // The only [chengxu] sits at offset 0, so finding none from offset 1 shows that no duplicate
  // header was appended.
  EXPECT_EQ(readFile(dir / "config.ini").find("[chengxu]", 1), std::string::npos);
  EXPECT_EQ(ini.readSetting("chengxu", "Zeldor"), "b");
  EXPECT_FALSE(ini.writeSetting("a]b", "k", "v"));  // would read back as section "a"
}

TEST(IniFile, RefusesWritesThatWouldBreakTheLineStructure) {
  TempDir dir;
  const std::string before = "[s]\r\nk=1\r\n";
  writeFile(dir / "config.ini", before);
  IniFile ini(dir / "config.ini");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Refused are keys holding "=", empty or blank keys, keys starting with "[" or ";", CR or LF
  // anywhere in section, key or value, and an empty section.
  const Case refused[] = {{"s", "a=b", "v"},    {"s", "", "v"},         {"s", "  ", "v"},   {"s", "[x", "v"},
                          {"s", ";x", "v"},     {"s", "k", "a\r\n[t]"}, {"s", "k", "a\nb"}, {"", "k", "v"},
                          {"a\r\nb", "k", "v"}, {"s", "a\nb", "v"}};
  for (const Case& c : refused) EXPECT_FALSE(ini.writeSetting(c.section, c.key, c.value)) << c.key << c.value;
  // After all ten refusals, the file is unchanged byte for byte.
  EXPECT_EQ(readFile(dir / "config.ini"), before);
}

TEST(IniFile, WritingTheSameValueLeavesTheFileAlone) {
  TempDir dir;
  IniFile ini(dir / "config.ini");
  ASSERT_TRUE(ini.writeSetting("size", "left", "10"));
  struct stat before {};
  // The inode after the first write is kept to compare with the one after the second.
  ASSERT_EQ(::stat((dir / "config.ini").c_str(), &before), 0);
  EXPECT_TRUE(ini.writeSetting("size", "left", "10"));
  struct stat after {};
  ASSERT_EQ(::stat((dir / "config.ini").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // a rewrite would have renamed a new file in
}

TEST(IniFile, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string before = "[s]\r\nk=1\r\n";
  writeFile(dir / "config.ini", before);

  // A missing parent folder makes the write fail.
  EXPECT_FALSE(IniFile(dir / "no-such-folder" / "config.ini").writeSetting("s", "k", "2"));

  // A file size limit makes the write of the temporary file fail, whatever our rights are.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // 64 bytes is far less than a file with a 1000-character value needs.
    rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool written = IniFile(dir / "config.ini").writeSetting("s", "k", std::string(1000, 'x'));
    ::_exit(written ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should have failed";
  EXPECT_EQ(readFile(dir / "config.ini"), before);
  // A single entry left in the folder means the temporary file was removed after the failure.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";
}

TEST(IniFile, ConcurrentWritersLoseNothingAndReadersNeverSeeAHalfFile) {
  TempDir dir;
  const auto file = dir / "config.ini";
  ASSERT_TRUE(IniFile(file).writeSetting("keep", "sentinel", "1"));
  constexpr int kThreads = 6;
  constexpr int kWritesEach = 40;
  std::atomic<bool> done = false;
  std::atomic<int> tornReads = 0;
  // The reader loops until the writers end; any read that misses the sentinel counts as torn, so a
  // half-written file would show up here.
  std::thread reader([&] {
    IniFile ini(file);
    while (!done)
      if (ini.readSetting("keep", "sentinel") != "1") ++tornReads;
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      // Different spellings of one path must share one lock.
      IniFile ini(t % 2 ? file : dir.path() / "." / "config.ini");
      for (int i = 0; i < kWritesEach; ++i)
        ini.writeSetting("thread" + std::to_string(t), "key" + std::to_string(i), std::to_string(t * 1000 + i));
    });
  for (auto& w : writers) w.join();
  done = true;
  reader.join();

  EXPECT_EQ(tornReads, 0);
  IniFile ini(file);
  // All 240 keys must be present, so no writer replaced the file with a copy that lacked another
  // thread's keys.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kWritesEach; ++i)
      ASSERT_EQ(ini.readSetting("thread" + std::to_string(t), "key" + std::to_string(i)), std::to_string(t * 1000 + i));
}

TEST(IniFile, EveryKeyOfTheSettingsFileRoundTrips) {
  const std::vector<std::array<std::string, 3>> keys = {
      {"inte", "ine", "ture"},
      {"inte", "inein", "/opt/浏览器/browser"},
      {"style", "style", "10"},
      {"sound", "sound", "false"},
      {"autorun", "autorun", "ture"},
      {"sans", "sans", "false"},
      {"clock", "clock", "/home/用户/铃声.wav"},
      {"image", "image", "/home/用户/头像.png"},
      {"toum", "toum", "5"},
      {"size", "left", "-120"},
      {"size", "top", "8"},
      {"size", "width", "441"},
      {"size", "height", "454"},
      {"beiwanglu", "beiwanglu", "false"},
      {"sousuo", "sousuo", "ture"},
      {"wenjianjia", "文档", "/home/用户/文档"},
      {"wenjianjia", "照片", "/media/照片/"},
      {"banbenxinxi", "name", "lanzhou-toolbox"},
      {"banbenxinxi", "num", "1.0.2.0"},
      {"banbenxinxi", "url", "http://example.com/?target=x=1"},
      {"chengxu", "Kavrin", "http://example.com/d?id=1"},
      {"chengxu", "Kavrin版本", "2.3.0.1"},
      {"chengxu", "Zeldor", "http://example.com/d?id=2!http://example.com/d?id=3"},
      {"chengxu", "Zeldor版本", "5.0.0.0"},
  };
  TempDir dir;
  IniFile ini(dir / "config.ini");
  for (const auto& [section, key, value] : keys) ASSERT_TRUE(ini.writeSetting(section, key, value)) << key;
  // Every value reads back, including non-ASCII paths and the "=" and "!" inside values.
  for (const auto& [section, key, value] : keys) EXPECT_EQ(ini.readSetting(section, key), value) << key;

  const std::string bytes = readFile(dir / "config.ini");
  // Decoding the bytes as GB18030 yields no U+FFFD, so the written file holds valid GB18030.
  EXPECT_EQ(gb18030ToUtf8(bytes).find("\xEF\xBF\xBD"), std::string::npos) << "not GB18030";
  // A new file uses CR LF, so every LF must follow a CR.
  for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', lf + 1))
    ASSERT_EQ(bytes[lf - 1], '\r') << "LF without CR at " << lf;
  // The folder keys come back in the order they were written.
  EXPECT_EQ(readIniSectionKeys(dir / "config.ini", "wenjianjia"), (std::vector<std::string>{"文档", "照片"}));
}

TEST(IniSectionKeys, ListsTheKeysOfTheFirstExactSectionInFileOrder) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> keys;
  };
  const std::string docs = "\xCE\xC4\xB5\xB5";  // 文档 in GBK
  // Unlike readSetting, the section's letter case must match; keys are trimmed, blank, comment and
  // "="-less lines are skipped, only the first matching section counts, and a header without "]"
  // ends it.
  const Case cases[] = {
      {"plain",
       "[a]\r\nx=1\r\n[wenjianjia]\r\n" + docs + "=D:\\Docs\r\n\xD5\xD5\xC6\xAC=E:\\\r\n[b]\r\ny=2\r\n",
       {"文档", "照片"}},
      {"no final line break", "[wenjianjia]\r\n" + docs + "=D:\\Docs\r\nlast=E:\\", {"文档", "last"}},
      {"= in values", "[wenjianjia]\r\na=x=y\r\nb==\r\n", {"a", "b"}},
      {"blank, comment and other lines", "[wenjianjia]\r\n\r\nnote\r\n;c=1\r\n a =1\r\n\r\n", {"a"}},
      {"LF line ends", "[wenjianjia]\na=1\nb=2\n", {"a", "b"}},
      {"letter case of the section counts", "[WenJianJia]\r\na=1\r\n", {}},
      {"first section only", "[wenjianjia]\r\na=1\r\n[wenjianjia]\r\nb=2\r\n", {"a"}},
      {"missing section", "[a]\r\nx=1\r\n", {}},
      {"empty section at the end", "[wenjianjia]", {}},
      {"a header without ] ends the section", "[wenjianjia]\r\na=1\r\n[b\r\nc=2\r\n", {"a"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "config.ini", c.file);
    EXPECT_EQ(readIniSectionKeys(dir / "config.ini", "wenjianjia"), c.keys) << c.name;
  }
  TempDir empty;
  // A missing file gives an empty list.
  EXPECT_TRUE(readIniSectionKeys(empty / "config.ini", "wenjianjia").empty());
}

TEST(IniSectionKeys, RemovingTheMiddleFolderKeepsEveryOtherByte) {
  TempDir dir;
  const std::string head = "[inte]\r\nine=ture\r\n[wenjianjia]\r\n\xCE\xC4\xB5\xB5=D:\\Docs\r\n";
  const std::string middle = "\xD5\xD5\xC6\xAC=E:\\\r\n";  // 照片=E:\ in GBK
  const std::string tail = "music=F:\\\xD2\xF4\xC0\xD6\r\n\r\n[size]\r\nleft=3\r\n";
  writeFile(dir / "config.ini", head + middle + tail);

  EXPECT_TRUE(removeIniKey(dir / "config.ini", "wenjianjia", "照片"));
  // Only the key's whole line with its CR LF is removed; the blank line, the other sections and
  // the GBK bytes stay as they were.
  EXPECT_EQ(readFile(dir / "config.ini"), head + tail);
}

TEST(IniSectionKeys, RemoveChangesNothingUnlessTheKeyIsThere) {
  struct Case {
    const char* name;
    std::string before;
    const char* key;
    std::string after;
  };
  // The key matches without letter case, but the section must match exactly; a last line without a
  // break is removed, and the break before it stays.
  const Case cases[] = {
      {"missing key", "[w]\r\na=1\r\n", "b", "[w]\r\na=1\r\n"},
      {"other letter case of the section", "[W]\r\na=1\r\n", "a", "[W]\r\na=1\r\n"},
      {"key in another section", "[v]\r\na=1\r\n[w]\r\nb=1\r\n", "a", "[v]\r\na=1\r\n[w]\r\nb=1\r\n"},
      {"last line without break", "[w]\r\na=1\r\nb=2", "b", "[w]\r\na=1\r\n"},
      {"key matched without letter case", "[w]\r\nDocs=1\r\nx=2\r\n", "docs", "[w]\r\nx=2\r\n"},
      {"the marker text elsewhere is harmless", "[w]\r\nm=Mark5071364829150627\r\na=1\r\n", "a",
       "[w]\r\nm=Mark5071364829150627\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "config.ini", c.before);
    // The result is true exactly when the file changed.
    EXPECT_EQ(removeIniKey(dir / "config.ini", "w", c.key), c.before != c.after) << c.name;
    EXPECT_EQ(readFile(dir / "config.ini"), c.after) << c.name;
  }
  TempDir dir;
  // With no file there is nothing to remove, and no file is created.
  EXPECT_FALSE(removeIniKey(dir / "config.ini", "w", "a"));
  EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"));
}

}  // namespace
}  // namespace lz
