#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "tools/ToolCleanup.h"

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

// The seven tool buttons and the F2, F3 and F4 keys: start a tool when it does not run, then
// press its own key on the user's behalf. A packaged tool counts as running only when it runs
// from this run directory's "file/" folder: the same tool of another copy of the panel (or of
// another user) would not get the keys pressed here.
class ToolActions {
 public:
  ToolActions(Processes& processes, Ui& ui, KeySender& keys, AutoHide& autoHide, std::filesystem::path runDir,
              std::function<void()> hideMainWindow, ExecutableOf executableOf = executableOfProcess);

  void screenshot();  // Shift+J to the screenshot tool
  void ocr();         // Shift+H to the text-recognition tool
  void everything();  // starts the file-name search every time
  void qq(int key);   // Ctrl+Alt+key to QQ, which must run

 private:
  bool toolRuns(std::string_view processName);
  void startAndPress(std::string_view processName, const char* executable, int waitMs, const std::vector<int>& keys);
  void tell(const char* text);

  Processes& m_processes;
  Ui& m_ui;
  KeySender& m_keys;
  AutoHide& m_autoHide;
  std::filesystem::path m_runDir;
  std::function<void()> m_hideMainWindow;
  ExecutableOf m_executableOf;
};

}  // namespace lz
