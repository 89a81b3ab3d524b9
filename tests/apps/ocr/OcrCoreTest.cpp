#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OcrConfig.h"
#include "OcrText.h"
#include "platform/TextCodec.h"

namespace lz::ocr {
namespace {

TEST(RemoveCjkBlanks, KeepsLatinSpacingAndJoinsChinese) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"文 字 识 别", "文字识别"},
      {"hello world", "hello world"},
      {"使 用 Qt 6 编 写", "使用 Qt 6 编写"},  // a blank beside a Latin word or number stays
      {"你 好 ， 世 界 。", "你好，世界。"},   // full-width punctuation takes no blanks
      {"（ 注 ） Note: 见 下 文", "（注）Note: 见下文"},
      {"第 一 行  \n  第 二 行\n\n", "第一行\n  第二行"},  // line ends and the blank tail go, indentation stays
      {"日本語 の テキスト", "日本語のテキスト"},
      {"한 국", "한국"},
      {"a　b", "a　b"},  // an ideographic space between Latin letters stays
      {"", ""},
      {"   ", ""},
      {"文\t字", "文字"},
      {"\xE6\x96\x87 \xFF", "文 \xEF\xBF\xBD"},  // a broken byte becomes U+FFFD and is not joined
  };
  for (const Case& c : cases) EXPECT_EQ(removeCjkBlanks(c.in), c.out) << "input: " << c.in;
}

TEST(TranslateUrl, EncodesTextAndPicksTargetLanguage) {
  EXPECT_EQ(translateUrl("", "你好"), "https://cn.bing.com/translator?from=auto-detect&to=en&text=%E4%BD%A0%E5%A5%BD");
  EXPECT_EQ(translateUrl("https://example.org/t?to={to}&q={text}", "a b&c=d/#"),
            "https://example.org/t?to=zh-Hans&q=a%20b%26c%3Dd%2F%23");
  EXPECT_EQ(translateUrl("https://example.org/#auto/", "x\ny"), "https://example.org/#auto/x%0Ay");
  // Only web addresses: anything else falls back to the built-in page.
  for (const char* odd :
       {"file:///etc/passwd?{text}", "javascript:alert({text})", "https://exa mple.org/{text}", "https://"})
    EXPECT_EQ(translateUrl(odd, "t"), "https://cn.bing.com/translator?from=auto-detect&to=zh-Hans&text=t") << odd;
  // Long text is cut on a character, never inside one.
  std::string longText;
  for (int i = 0; i < 1500; ++i) longText += "字";
  const std::string url = translateUrl("https://x.org/{text}", longText);
  EXPECT_EQ(url.size(), std::string("https://x.org/").size() + kMaxTranslateChars * 9);
}

TEST(ParseHotkey, AcceptsKeySequenceTexts) {
  struct Case {
    const char* text;
    Hotkey key;
  } cases[] = {
      {"Ctrl+Alt+C", {6, 'C'}},
      {" Ctrl + Alt + O ", {6, 'O'}},
      {"Control+Shift+1", {3, '1'}},
      {"F9", {0, 120}},
      {"Alt+F12", {4, 123}},
      {"super+h", {8, 'H'}},
      {"none", {}},
      // Chords that type or edit text would take the key from every program's typing.
      {"H", {}},
      {"Shift+H", {}},
      {"Ctrl+Up", {}},
      {"Ctrl+H", {}},
      {"Shift+", {}},
      {"Shift+Shift+H", {}},
      {"Meta+Super+H", {}},
      {"Shift+HH", {}},
      {"F25", {}},
      {"F0", {}},
      {"", {}},
      {"+", {}},
      {"Shift+é", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHotkey(c.text), c.key) << "text: " << c.text;
}

// The stored text of a hand-edited file: a chord that types text, or no key at all, gives way to
// the default with a sentence for the user.
TEST(OcrConfig, UnusableKeysFallBackToTheDefaultWithAReason) {
  std::string refused;
  EXPECT_EQ(usableHotkey("Super+O", refused), (Hotkey{8, 'O'}));
  EXPECT_EQ(refused, "");
  EXPECT_EQ(usableHotkey("Shift+H", refused), (Hotkey{6, 'C'}));
  EXPECT_EQ(refused, "识字快捷键 Shift+H 会在其它程序里输入或编辑文字，已改用 Ctrl+Alt+C。");
  EXPECT_EQ(usableHotkey("Banana", refused), (Hotkey{6, 'C'}));
  EXPECT_EQ(refused, "识字快捷键“Banana”无法识别，已改用 Ctrl+Alt+C。");
  EXPECT_EQ(usableHotkey("none", refused), Hotkey{});
  EXPECT_EQ(refused, "");
}

TEST(OcrConfig, ReadsTheKeysInEitherEncoding) {
  const std::string utf8 =
      "\xEF\xBB\xBF[快捷键]\r\n文字识别=Ctrl+Alt+O\r\n[工具栏]\r\n翻译 = "
      "True\r\n[翻译]\r\n网址=https://x.org/{text}\r\n";
  for (const std::string& bytes : {utf8, utf8ToGb18030(utf8.substr(3))}) {
    const OcrConfig config = parseOcrConfig(bytes);
    EXPECT_EQ(config.hotkey, "Ctrl+Alt+O");
    EXPECT_TRUE(config.translate);
    EXPECT_EQ(config.translateUrl, "https://x.org/{text}");
  }
}

TEST(OcrConfig, ShippedFileHoldsTheDefaults) {
  const OcrConfig config = readOcrConfig(LZ_SOURCE_DIR "/apps/ocr/package/Data/config.ini");
  EXPECT_EQ(config.hotkey, "Ctrl+Alt+C");
  EXPECT_TRUE(config.translate);
  EXPECT_EQ(config.translateUrl, kDefaultTranslateUrl);
}

TEST(OcrConfig, MissingAndOddValues) {
  // No file at all.
  const OcrConfig none = readOcrConfig("/nonexistent/Data/config.ini");
  EXPECT_EQ(none.hotkey, "Ctrl+Alt+C");
  EXPECT_FALSE(none.translate);
  EXPECT_EQ(none.translateUrl, "");

  struct Case {
    std::string text;
    std::string hotkey;
    bool translate;
  } cases[] = {
      {"", "Ctrl+Alt+C", false},
      {"[快捷键]\n文字识别=\n[工具栏]\n翻译=False\n", "Ctrl+Alt+C", false},  // empty key: the default
      {"[快捷键]\n文字识别=\"Shift+J\"\n[工具栏]\n翻译=TRUE\n", "Shift+J", true},
      {"[工具栏]\n翻译=yes\n", "Ctrl+Alt+C", true},
      {"[工具栏]\n翻译=ture\n", "Ctrl+Alt+C", false},
      {"[工具栏]\n翻译=1\n翻译=0\n", "Ctrl+Alt+C", true},         // the first key of a name wins
      {"[其他]\n文字识别=F9\n翻译=True\n", "Ctrl+Alt+C", false},  // wrong section
      {"[快捷键\n文字识别=F9\n", "Ctrl+Alt+C", false},            // no section header
      {"[快捷键]\n;文字识别=F9\n文字识别 F8\n", "Ctrl+Alt+C", false},
      {"[快捷键]\r文字识别=F7\r", "F7", false},  // lone CR line ends
  };
  for (const Case& c : cases) {
    const OcrConfig config = parseOcrConfig(c.text);
    EXPECT_EQ(config.hotkey, c.hotkey) << c.text;
    EXPECT_EQ(config.translate, c.translate) << c.text;
  }
}

TEST(OcrConfig, LinesOfBothEncodingsInOneFile) {
  // A UTF-8 file to which the panel's GB18030 writer appended its own section.
  const std::string bytes = "[翻译]\n网址=https://x.org/{text}\n" + utf8ToGb18030("[快捷键]\r\n文字识别=Alt+F2\r\n");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "dedud-config-test.ini";
  std::ofstream(file, std::ios::binary) << bytes;
  const OcrConfig config = readOcrConfig(file);
  std::filesystem::remove(file);
  EXPECT_EQ(config.hotkey, "Alt+F2");
  EXPECT_EQ(config.translateUrl, "https://x.org/{text}");
}

}  // namespace
}  // namespace lz::ocr
