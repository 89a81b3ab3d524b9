#pragma once

#include <string>
#include <string_view>

namespace lz {

class Processes;
class Shell;
struct LoadedSettings;

inline constexpr const char* kWebSearchPlaceholder = "必应搜索···";
// The search box's two endpoints (the icon uses the first, Enter the second) and the home
// page the browser button opens.
inline constexpr std::string_view kWebSearchEndpointA = "https://cn.bing.com";
inline constexpr std::string_view kWebSearchEndpointB = "https://www.baidu.com";
inline constexpr std::string_view kHomePage = "https://cn.bing.com";

// Every byte of the UTF-8 text as "%XX" (upper case), a space as "+", zero bytes dropped.
std::string encodeSearchText(std::string_view utf8);

// The address Enter opens: the text encoded as for the icon.
std::string enterSearchAddress(std::string_view text);
// The address the magnifier icon opens: the text encoded.
std::string iconSearchAddress(std::string_view text);

// The search box's two ways of searching; empty texts and the hint search nothing.
class WebSearch {
 public:
  explicit WebSearch(Shell& shell) : m_shell(shell) {}
  void enterPressed(std::string_view text);
  void iconPressed(std::string_view text);

 private:
  Shell& m_shell;
};

// The four quick-launch buttons. Each starts its program without waiting and without a
// shell; a program that is missing or fails to start is not reported.
class QuickLaunch {
 public:
  QuickLaunch(Processes& processes, Shell& shell, const LoadedSettings& settings)
      : m_processes(processes), m_shell(shell), m_settings(settings) {}

  void openTerminal();
  void openCalculator();
  void openFileManager();
  void openBrowser();

 private:
  Processes& m_processes;
  Shell& m_shell;
  const LoadedSettings& m_settings;
};

}  // namespace lz
