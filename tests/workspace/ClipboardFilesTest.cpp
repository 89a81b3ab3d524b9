/*
 * Tests conversion between paths and file URIs, and reading and writing file lists in the
 * clipboard formats used by file managers. A fake clipboard holds the formats as a map from format
 * name to text, so each test can set exact contents or compare them.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakeClipboard.h"
#include "workspace/ClipboardFiles.h"

namespace lz {
namespace {

// Round-trip cases include a space, '%', '#', '?', brackets, quotes, backslash and Chinese text.
// None of the listed reserved characters may appear raw. '%' is left out of that check, but the
// round trip still needs it escaped to succeed.
TEST(ClipboardFiles, UrisEscapeAndRoundTrip) {
  for (const std::string path : {"/home/u/report.docx", "/tmp/a b/100%#?.txt", "/数据/记录.txt", "/x/[a];&=+'\"\\"}) {
    const std::string uri = fileUriFromPath(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_EQ(uri.find_first_of(" #?[]\"\\"), std::string::npos) << uri;
    EXPECT_EQ(pathFromFileUri(uri), path);
  }
  EXPECT_EQ(fileUriFromPath("/tmp/a b"), "file:///tmp/a%20b");
}

// Accepted: an upper-case scheme, the host localhost, %2F decoded to '/', a single slash after
// "file:", and a query or fragment, which is dropped. Refused: any other host or scheme, a
// relative or bare path, a bad or truncated escape, and %00.
TEST(ClipboardFiles, OnlyLocalAbsoluteFileUrisArePaths) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///a/b", "/a/b"},
      {"FILE://localhost/a%2Fb", "/a/b"},
      {"file:/a", "/a"},
      {"file:///a?query#part", "/a"},
      {"file://server/share/a", std::nullopt},
      {"smb://server/a", std::nullopt},
      {"https://example.com/a", std::nullopt},
      {"file:relative/a", std::nullopt},
      {"/plain/path", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%00b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pathFromFileUri(c.uri), c.path) << c.uri;
}

// A copy writes a CRLF-ended URI list plus a gnome list that starts with "copy" and has LF between
// entries and no final newline. A cut starts the gnome list with "cut" and adds the KDE format
// with the value "1". Each write replaces every format left by the one before.
TEST(ClipboardFiles, CopyAndCutWriteTheFileManagerFormats) {
  FakeClipboard clipboard;
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {"/d/a b.txt", "/d/c"}, false));
  EXPECT_EQ(clipboard.formats, (std::map<std::string, std::string>{
                                   {"text/uri-list", "file:///d/a%20b.txt\r\nfile:///d/c\r\n"},
                                   {"x-special/gnome-copied-files", "copy\nfile:///d/a%20b.txt\nfile:///d/c"}}));

  ASSERT_TRUE(putFilesOnClipboard(clipboard, {"/d/r.docx"}, true));
  EXPECT_EQ(clipboard.formats,
            (std::map<std::string, std::string>{{"text/uri-list", "file:///d/r.docx\r\n"},
                                                {"x-special/gnome-copied-files", "cut\nfile:///d/r.docx"},
                                                {"application/x-kde-cutselection", "1"}}));

  // An unavailable clipboard, or an empty path list, makes the write return false.
  clipboard.available = false;
  EXPECT_FALSE(putFilesOnClipboard(clipboard, {"/d/r.docx"}, false));
  EXPECT_FALSE(putFilesOnClipboard(clipboard, {}, false));
}

// The gnome list is read first and sets cut from its first line. A first line of "move" makes it
// ignored, and the URI list is used with cut false. In a URI list, comment lines and non-local
// URIs are skipped, and the KDE format marks it cut. Plain text counts only when it starts with
// the nautilus header.
TEST(ClipboardFiles, ReadsEveryFormatAndIgnoresWhatIsNoFileList) {
  const struct {
    std::map<std::string, std::string> formats;
    std::vector<std::string> paths;
    bool cut;
  } cases[] = {
      {{{"x-special/gnome-copied-files", "cut\nfile:///a\nfile:///b%20c\n"}}, {"/a", "/b c"}, true},
      {{{"text/uri-list", "# comment\r\nfile:///a\r\nhttp://x/y\r\nfile://host/z\r\nfile:///b"},
        {"application/x-kde-cutselection", "1"}},
       {"/a", "/b"},
       true},
      {{{"text/uri-list", "file:///a\n"}}, {"/a"}, false},
      {{{"text/plain", "x-special/nautilus-clipboard\ncopy\nfile:///n\n"}}, {"/n"}, false},
      {{{"text/plain", "/just/some/text\n"}}, {}, false},
      {{{"x-special/gnome-copied-files", "move\nfile:///a"}, {"text/uri-list", "file:///u"}}, {"/u"}, false},
      {{{"text/uri-list", "https://example.com/a"}}, {}, false},
      {{}, {}, false},
  };
  for (const auto& c : cases) {
    FakeClipboard clipboard;
    clipboard.formats = c.formats;
    const ClipboardFileList list = getFilesFromClipboard(clipboard);
    // The failure message shows the first format's value, or nothing when there are no formats.
    EXPECT_EQ(list.paths, c.paths) << (c.formats.empty() ? "" : c.formats.begin()->second);
    EXPECT_EQ(list.cut, c.cut) << (c.formats.empty() ? "" : c.formats.begin()->second);
  }
}

}  // namespace
}  // namespace lz
