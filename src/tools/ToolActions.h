#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

class KeySender;
class Processes;
class Ui;
class AutoHide;

inline constexpr const char* kQqMissingMessage = "这个功能必须启动QQ,请先运行QQ!";
inline constexpr const char* kToolMissingMessage = "工具未安装，请重新启动程序";
inline constexpr const char* kToolMessageTitle = "提示";

// Keys of the QQ functions, pressed with Ctrl+Alt.
inline constexpr int kQqScreenshotKey = 'A';
inline constexpr int kQqOcrKey = 'O';
inline constexpr int kQqTranslateKey = 'F';
inline constexpr int kQqRecordKey = 'S';

// True when a running process has this executable name, letter case aside; a name "X.exe"
// also matches a process "X".
bool isProcessRunning(Processes& processes, std::string_view name);

// The seven tool buttons and the F2, F3 and F4 keys. The screenshot and recognition tools are
// started with the request on their command line ("doziz.exe --snip", "dedud.exe --select"):
// a copy that runs already receives it through its single-instance channel, a new copy
// captures at once. Keys are pressed into the desktop only for QQ, whose own keys the four
// "Q" buttons exist to press, and only while QQ runs.
class ToolActions {
 public:
  ToolActions(Processes& processes, Ui& ui, KeySender& keys, AutoHide& autoHide, std::filesystem::path runDir,
              std::function<void()> hideMainWindow);

  void screenshot();  // doziz.exe --snip
  void ocr();         // dedud.exe --select
  void everything();  // starts the file-name search every time
  void qq(int key);   // Ctrl+Alt+key to QQ, which must run

 private:
  void start(const char* executable, std::vector<std::string> arguments);
  void tell(const char* text);

  Processes& m_processes;
  Ui& m_ui;
  KeySender& m_keys;
  AutoHide& m_autoHide;
  std::filesystem::path m_runDir;
  std::function<void()> m_hideMainWindow;
};

}  // namespace lz
