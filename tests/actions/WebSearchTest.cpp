#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actions/WebSearch.h"
#include "app/AppState.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Argv = std::vector<std::string>;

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

TEST(WebSearch, EnterSendsTheRawTextAndTheIconTheEncodedOne) {
  FakeShell shell;
  WebSearch search(shell);
  search.enterPressed("天气 预报");
  search.iconPressed("a b");
  search.enterPressed("");
  search.iconPressed("");
  search.iconPressed(kWebSearchPlaceholder);
  EXPECT_THAT(shell.opened,
              ElementsAre("https://www.baidu.com/s?wd=天气 预报", "https://cn.bing.com/search?q=%61+%62"));
}

TEST(QuickLaunch, StartsProgramsByArgumentVector) {
  FakeProcesses processes;
  FakeShell shell;
  AppState state;
  QuickLaunch launch(processes, shell, state);
  launch.openTerminal();
  launch.openCalculator();
  launch.openFileManager();
  EXPECT_THAT(processes.started, ElementsAre(Argv{"x-terminal-emulator"}, Argv{"gnome-calculator"}));
  EXPECT_THAT(shell.opened, ElementsAre("/"));
}

TEST(QuickLaunch, TriesEachCalculatorInTurnAndReportsNothing) {
  FakeProcesses processes;
  processes.startSucceeds = false;
  FakeShell shell;
  AppState state;
  QuickLaunch(processes, shell, state).openCalculator();
  EXPECT_THAT(processes.started, ElementsAre(Argv{"gnome-calculator"}, Argv{"kcalc"}, Argv{"mate-calc"},
                                             Argv{"galculator"}, Argv{"qalculate-gtk"}));
}

TEST(QuickLaunch, BrowserButtonUsesTheChosenProgramUnlessTheDefaultIsSelected) {
  FakeProcesses processes;
  FakeShell shell;
  AppState state;
  QuickLaunch launch(processes, shell, state);
  state.browserPath = "/usr/bin/firefox";
  for (const char* flag : {"false", "", "true", "ture"}) {
    state.useDefaultBrowser = flag;
    launch.openBrowser();
  }
  EXPECT_THAT(shell.opened,
              ElementsAre("/usr/bin/firefox", "/usr/bin/firefox", "/usr/bin/firefox", "https://cn.bing.com"));
  EXPECT_THAT(processes.started, IsEmpty());
}

}  // namespace
}  // namespace lz
