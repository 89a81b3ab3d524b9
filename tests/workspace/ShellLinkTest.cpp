/*
 * Checks readLinkTarget, which takes a target path out of shell-link bytes, against links built in
 * memory, damaged and cut-short links, and a folder of sample files. buildLink assembles a header,
 * an optional ID list and a link-info block from a LinkSpec, so each case changes one field. The
 * refusal and truncation tests then damage or cut those bytes at offsets computed from the same
 * layout. The sample test reads each file whole, then counts the folder so that every sample must
 * appear in one of its two tables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "workspace/ShellLink.h"

namespace lz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian, low byte first, into the four bytes starting at at. The caller must
// already have sized b to hold at + 4 bytes, which buildLink does by writing only into the zeroed
// header or into an already built block.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Describes one link for buildLink: which optional parts the header announces, the link-info
// flags, and the strings placed in that block. An empty string is still written, as a lone
// terminating zero.
struct LinkSpec {
  bool idList = true;
  bool linkInfo = true;
  std::uint32_t infoFlags = 1;              // VolumeIDAndLocalBasePath
  std::string base = "D:\\Apps\\edit.exe";  // code-page bytes
  std::string suffix;
  std::u16string unicodeBase;  // a Unicode header when not empty
  std::u16string unicodeSuffix;
};

// Lays out the 76-byte header, then the ID list and the link-info block when their bits are set,
// then four zero bytes. Offsets inside link info count from that block's start. With the default
// spec the 28-byte info header is followed by the volume ID at 28, the base path at 37 (16
// characters plus a zero) and the empty suffix at 54. That gives a 55-byte block and a link of 76
// + 8 + 55 + 4 = 143 bytes.
Bytes buildLink(const LinkSpec& spec) {
  Bytes b(76, 0);
  // 0x4C is 76, the length of the zeroed header vector.
  put32(b, 0, 0x4C);
  const std::uint8_t clsid[] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  std::copy(std::begin(clsid), std::end(clsid), b.begin() + 4);
  // The value 1 announces the ID list and 2 the link-info block; both are set for the default
  // spec.
  put32(b, 20, (spec.idList ? 1u : 0u) | (spec.linkInfo ? 2u : 0u));
  // The leading 6 is the size of what follows it: the 4-byte item (its own size field plus two
  // payload bytes), then the 2-byte zero terminator.
  if (spec.idList) b.insert(b.end(), {6, 0, 4, 0, 0xAA, 0xBB, 0, 0});  // one 4-byte item, then the end
  if (!spec.linkInfo) return b;

  // A non-empty Unicode base switches to the longer 0x24-byte header, whose extra fields at 28 and
  // 32 receive the Unicode offsets.
  const bool unicode = !spec.unicodeBase.empty();
  const std::uint32_t header = unicode ? 0x24 : 0x1C;
  Bytes info(header, 0);
  // Each helper returns the offset within info where its string starts, then appends the string
  // with its terminator. Code-page text gets one zero byte; UTF-16 text is written low byte first
  // and gets two.
  auto append = [&](const std::string& text) {
    const auto at = static_cast<std::uint32_t>(info.size());
    info.insert(info.end(), text.begin(), text.end());
    info.push_back(0);
    return at;
  };
  auto appendWide = [&](const std::u16string& text) {
    const auto at = static_cast<std::uint32_t>(info.size());
    for (char16_t c : text) info.insert(info.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    info.insert(info.end(), {0, 0});
    return at;
  };
  const auto volume = append("VOLUMEID");
  const auto base = append(spec.base);
  const auto suffix = append(spec.suffix);
  // The header fields are filled only after the strings are placed, because their offsets depend
  // on the header size. The field at 20 is never written and stays zero.
  put32(info, 4, header);
  put32(info, 8, spec.infoFlags);
  put32(info, 12, volume);
  put32(info, 16, base);
  put32(info, 24, suffix);
  if (unicode) {
    put32(info, 28, appendWide(spec.unicodeBase));
    put32(info, 32, appendWide(spec.unicodeSuffix));
  }
  // The block size at offset 0 is written last, once every string has been appended.
  put32(info, 0, static_cast<std::uint32_t>(info.size()));
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), 4, 0);  // the terminal block of the extra data
  return b;
}

// The network-only case still writes the base string into the block, so an empty result there
// means the reader goes by the flags and not by the offset alone.
TEST(ReadLinkTarget, BuiltLinks) {
  struct Case {
    const char* what;
    LinkSpec spec;
    std::string expected;
  };
  LinkSpec noIdList;
  noIdList.idList = false;
  LinkSpec withSuffix;
  withSuffix.base = "C:\\Program Files\\";
  withSuffix.suffix = "Editor\\edit.exe";
  LinkSpec gbk;
  gbk.base = "D:\\\xB9\xA4\xBE\xDF\\a.exe";  // "工具" in GBK
  LinkSpec unicode;
  unicode.base = "D:\\???\\a.exe";
  unicode.unicodeBase = u"D:\\工具\\";
  unicode.unicodeSuffix = u"a.exe";
  LinkSpec network;
  network.infoFlags = 2;  // CommonNetworkRelativeLinkAndPathSuffix only
  LinkSpec noInfo;
  noInfo.linkInfo = false;
  const Case cases[] = {
      {"local base path", {}, "D:\\Apps\\edit.exe"},
      {"no target ID list", noIdList, "D:\\Apps\\edit.exe"},
      {"base plus common suffix", withSuffix, "C:\\Program Files\\Editor\\edit.exe"},
      {"code-page path read as GB18030", gbk, "D:\\工具\\a.exe"},
      {"Unicode path preferred", unicode, "D:\\工具\\a.exe"},
      {"network-only link", network, ""},
      {"no link information", noInfo, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(readLinkTarget(buildLink(c.spec)), c.expected) << c.what;

  // A Unicode suffix offset of 0 means "no suffix": nothing of the block's start is read as one.
  LinkSpec noSuffix;
  noSuffix.unicodeBase = u"D:\\工具\\a.exe";
  Bytes link = buildLink(noSuffix);
  // 76 header bytes plus the 8-byte ID list reach the link-info block, and 32 within it is the
  // Unicode suffix offset that buildLink wrote.
  put32(link, 76 + 8 + 32, 0);
  EXPECT_EQ(readLinkTarget(link), "D:\\工具\\a.exe");
}

TEST(ReadLinkTarget, RefusesWhatIsNoShellLink) {
  // Each variant copies the default link and damages exactly one thing, so each empty result is
  // owed to that change alone.
  Bytes link = buildLink({});
  Bytes wrongHeader = link;
  put32(wrongHeader, 0, 0x50);
  Bytes wrongClsid = link;
  // Byte 5 lies inside the 16 identifier bytes copied to offsets 4 to 19.
  wrongClsid[5] ^= 0xFF;
  Bytes badOffset = link;
  put32(badOffset, 76 + 8 + 16, 0x7FFFFFF0);  // local base path offset far outside the block
  Bytes hugeIdList = link;
  // The two bytes right after the header are the ID list size; 0xFFFF claims far more bytes than
  // the 143-byte link holds.
  hugeIdList[76] = 0xFF, hugeIdList[77] = 0xFF;
  EXPECT_EQ(readLinkTarget(wrongHeader), "");
  EXPECT_EQ(readLinkTarget(wrongClsid), "");
  EXPECT_EQ(readLinkTarget(badOffset), "");
  EXPECT_EQ(readLinkTarget(hugeIdList), "");
  // 200 bytes of 0xFF carry neither the header size nor the identifier, and the empty span has
  // nothing to read.
  EXPECT_EQ(readLinkTarget(Bytes(200, 0xFF)), "");
  EXPECT_EQ(readLinkTarget(Bytes{}), "");
}

// Every prefix of a good link is a damaged link: none may be read past its end (the
// sanitizer build checks that) and none yields a path.
TEST(ReadLinkTarget, TruncatedLinksGiveNothing) {
  // The Unicode variant adds the longer info header and UTF-16 strings, so the truncations also
  // cut through those.
  LinkSpec unicode;
  unicode.unicodeBase = u"D:\\工具\\";
  for (const Bytes& full : {buildLink({}), buildLink(unicode)}) {
    // infoEnd leaves out the trailing four-byte terminal block. n therefore runs over every length
    // from the empty span to one byte short of the end of link info.
    const std::size_t infoEnd = full.size() - 4;
    for (std::size_t n = 0; n < infoEnd; ++n)
      EXPECT_EQ(readLinkTarget(std::span(full.data(), n)), "") << "first " << n << " bytes";
  }
}

// Reads the sample whole and in binary, and returns what readLinkTarget makes of it. A missing
// file is reported by EXPECT_TRUE but reads no bytes, so the test goes on.
std::string readSample(const std::string& relative) {
  std::ifstream in(std::string(LZ_TEST_DATA_DIR) + "/workspace/shell-links/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readLinkTarget(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ReadLinkTarget, RealLinkFiles) {
  // Samples that must yield nothing are listed too, so a reader that starts returning a path for
  // any of them fails here.
  const std::pair<const char*, const char*> expected[] = {
      {"ericzimmerman/Bad/$I2GXWHL.test", ""},
      {"ericzimmerman/Bad/ImDisk Virtual Disk Driver.test", ""},
      {"ericzimmerman/Misc/local.directory.seven.test", "C:\\Users\\Administrator"},
      {"ericzimmerman/Misc/native.seven.03.test", ""},
      {"ericzimmerman/Misc/native.xp.20.test", ""},
      {"ericzimmerman/Misc/remote.file.aidlist.test", ""},
      {"ericzimmerman/Misc/remote.file.xp.test", ""},
      {"ericzimmerman/Misc/unicodeNetworkPath.lnk.test", ""},
      {"ericzimmerman/Win8.1/PhotosApp.lnk", ""},
      {"ericzimmerman/WinVista/Windows Update.lnk", "D:\\Windows\\System32\\wuapp.exe"},
      {"ericzimmerman/WinXP/WordPad.lnk", "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe"},
      {"lnkparse3/broken_link_info.lnk", ""},
      {"lnkparse3/console_properties_block.lnk", "C:\\Windows\\SysWOW64\\WindowsPowerShell\\v1.0\\powershell.exe"},
      {"lnkparse3/darwin_block.lnk", ""},
      {"lnkparse3/darwin_block_modified.lnk", ""},
      {"lnkparse3/decoding_error.lnk",
       "C:\\Users\\Ibrahim\\Desktop\\PostDoc\\20190101 - 20191231 KU Leuven MD SPICY\\publications\\02_Majd\\Majd Py "
       "FT-IR\\.CSV file"},
      {"lnkparse3/decoding_error2.lnk", "C:\\Windows\\System32\\cmd.exe"},
      {"lnkparse3/extra_data.lnk", "C:\\Users\\Jonathan\\AppData\\Roaming\\.minecraft"},
      {"lnkparse3/invalid_date.lnk", "E:\\Razwan Ali\\REACT NATIVE\\React-Navigation-with-drawer\\.git"},
      {"lnkparse3/invalid_date2.lnk", ""},
      {"lnkparse3/microsoft_example.lnk", "C:\\test\\a.txt"},
      {"lnkparse3/network_info.lnk", ""},
      {"lnkparse3/padded_cli_arguments.lnk", ""},
      {"lnkparse3/sample.lnk", "C:\\Users\\Jonathan\\AppData\\Roaming\\.minecraft"},
      {"lnkparse3/sample10.lnk", "C:\\Program Files (x86)\\HDZB_USBKEY_NEW1G\\HDZB_USBKEY_NEW1G.exe"},
      {"lnkparse3/sample11.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/sample12.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/sample13.lnk", "C:\\Windows\\System32\\cmd.exe"},
      {"lnkparse3/sample14.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/sample15.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/sample16.lnk", "C:\\Users\\Asus-PC\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
      {"lnkparse3/sample17.lnk", "C:\\Users\\Asus-PC\\Downloads"},
      {"lnkparse3/sample2.lnk", "C:\\Users\\TEMP\\AppData\\Roaming\\.minecraft"},
      {"lnkparse3/sample3.lnk", ""},
      {"lnkparse3/sample4.lnk", "C:\\Users\\roman\\AppData\\Roaming\\.minecraft"},
      {"lnkparse3/sample6.lnk", "C:\\Youdao\\ShoppingAssistant\\ie\\4.4\\播放器正在加载（拦截请允许）.exe"},
      {"lnkparse3/sample7.lnk", ""},
      {"lnkparse3/sample8.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/sample9.lnk", "C:\\AnonymusBrowser-v2.0\\AnonymusBrowser.exe"},
      {"lnkparse3/unknown_block.lnk", ""},
      {"lnkparse3/unknown_target.lnk", ""},
  };
  for (const auto& [file, target] : expected) EXPECT_EQ(readSample(file), target) << file;

  // Paths written in another code page than GB18030 come out garbled but whole: the part
  // before the foreign bytes is intact.
  const std::pair<const char*, const char*> foreign[] = {
      {"ericzimmerman/Misc/native.xp.15.test", "C:\\Documents and Settings\\All Users\\Documents\\Mes images\\"},
      {"lnkparse3/decoding_error3.lnk", "C:\\Users\\"},
      {"lnkparse3/decoding_error4.lnk", "C:\\Users\\admin\\AppData\\Local\\Temp\\MZ"},
      {"lnkparse3/invalid_date3.lnk", "C:\\Users\\"},
      {"lnkparse3/sample5.lnk", "E:\\"},
  };
  for (const auto& [file, prefix] : foreign) EXPECT_TRUE(readSample(file).starts_with(prefix)) << file;

  // Nothing in the folder is left untested.
  std::size_t files = 0;
  // Only regular files are counted, so subfolders are not. A sample added to the folder without an
  // entry in either table makes the two counts differ.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LZ_TEST_DATA_DIR) + "/workspace/shell-links"))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, std::size(expected) + std::size(foreign));
}

}  // namespace
}  // namespace lz
