/*
 * Checks the search-text encoder, the two search entry points and the quick-launch buttons against
 * fakes that record what would happen. FakeShell.opened collects the addresses and paths handed to
 * the desktop, FakeProcesses.started collects argument vectors, and LoadedSettings holds the
 * browser choice that QuickLaunch reads on each press.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actions/WebSearch.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Argv = std::vector<std::string>;

// Every byte, plain letters included, becomes an uppercase %XX escape, a space becomes '+', an
// embedded zero byte is left out, and empty text stays empty.
TEST(WebSearchEncoding, EveryByteEscapedSpacesAsPlusZeroBytesDropped) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "%61%62%63"},
      {"a b", "%61+%62"},
      {"天气", "%E5%A4%A9%E6%B0%94"},
      {std::string("a\0b", 3), "%61%62"},
      {"1+1=2&x", "%31%2B%31%3D%32%26%78"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(encodeSearchText(text), encoded) << text;
}

// What a server reads from a form-encoded query value.
std::string formDecoded(std::string_view value) {
  std::string text;
  // Undoes the form encoding byte by byte: '+' becomes a space again and '%' with two hex digits
  // becomes the single byte they spell, so a multi-byte character is rebuilt from its escapes in
  // order.
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      text += ' ';
    } else if (value[i] == '%' && i + 2 < value.size()) {
      text += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      text += value[i];
    }
  }
  return text;
}

TEST(WebSearch, EnterAndTheIconBothSendWhatWasTypedEncoded) {
  FakeShell shell;
  WebSearch search(shell);
  const std::string typed = "C# a&b 1+1=2 50% 天气";
  search.enterPressed(typed);
  search.iconPressed(typed);
  // Empty text and the placeholder send nothing, so the expectation below holds only the two
  // addresses for the typed text: Enter's first, then the icon's.
  search.enterPressed("");
  search.iconPressed("");
  search.enterPressed(kWebSearchPlaceholder);
  search.iconPressed(kWebSearchPlaceholder);
  const std::string encoded = "%43%23+%61%26%62+%31%2B%31%3D%32+%35%30%25+%E5%A4%A9%E6%B0%94";
  ASSERT_THAT(shell.opened,
              ElementsAre("https://www.baidu.com/s?wd=" + encoded, "https://cn.bing.com/search?q=" + encoded));
  // The value starts after the first '=', which is the address's own separator because the encoder
  // escapes every '=' in the text. It must hold no raw '#', '&' or space, and it must decode back
  // to exactly what was typed.
  for (const std::string& address : shell.opened) {
    const std::string value = address.substr(address.find('=') + 1);
    EXPECT_EQ(value.find_first_of("#& "), std::string::npos) << address;
    EXPECT_EQ(formDecoded(value), typed);
  }
}

TEST(QuickLaunch, StartsProgramsByArgumentVector) {
  FakeProcesses processes;
  FakeShell shell;
  LoadedSettings settings;
  QuickLaunch launch(processes, shell, settings);
  launch.openTerminal();
  launch.openCalculator();
  launch.openFileManager();
  // The file manager is not started as a program: the shell opens the root folder instead.
  EXPECT_THAT(processes.started, ElementsAre(Argv{"x-terminal-emulator"}, Argv{"gnome-calculator"}));
  EXPECT_THAT(shell.opened, ElementsAre("/"));
}

TEST(QuickLaunch, TriesEachCalculatorInTurnAndReportsNothing) {
  FakeProcesses processes;
  processes.startSucceeds = false;
  FakeShell shell;
  LoadedSettings settings;
  // With every start failing, each candidate calculator is tried once, in this fixed order.
  QuickLaunch(processes, shell, settings).openCalculator();
  EXPECT_THAT(processes.started, ElementsAre(Argv{"gnome-calculator"}, Argv{"kcalc"}, Argv{"mate-calc"},
                                             Argv{"galculator"}, Argv{"qalculate-gtk"}));
}

TEST(QuickLaunch, BrowserButtonUsesTheChosenProgramUnlessTheDefaultIsSelected) {
  FakeProcesses processes;
  FakeShell shell;
  LoadedSettings settings;
  QuickLaunch launch(processes, shell, settings);
  settings.browserPath = "/usr/bin/firefox";
  // The settings are held by reference, so each new flag is seen by the next press. Per the
  // expectation, the first three values open the chosen program's path, the last opens the search
  // address, and no process is started.
  for (const char* flag : {"false", "", "true", "ture"}) {
    settings.useDefaultBrowser = flag;
    launch.openBrowser();
  }
  EXPECT_THAT(shell.opened,
              ElementsAre("/usr/bin/firefox", "/usr/bin/firefox", "/usr/bin/firefox", "https://cn.bing.com"));
  EXPECT_THAT(processes.started, IsEmpty());
}

}  // namespace
}  // namespace lz
