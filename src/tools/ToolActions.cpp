/*
 * Carries out the tool buttons. Each one either starts a program from the run folder's "file/"
 * area or, for QQ, presses Ctrl+Alt with a key while QQ runs. Every action first checks that its
 * program exists or is running, and otherwise reports through one message box. When it goes ahead,
 * it first hides the main window through the optional callback.
 */
#include "tools/ToolActions.h"

#include <unistd.h>

#include <algorithm>

#include "platform/Processes.h"
#include "platform/Ui.h"
#include "shell/DialogGuard.h"
#include "tools/KeySender.h"
#include "workspace/Launching.h"

namespace lz {
namespace {

// Only ASCII letters are folded to lower case; all other bytes, UTF-8 name bytes included, must be
// equal. Strings of different length never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// For the name "QQ.exe", a process "qq.exe" matches directly and a process "qq" matches through
// the stripped suffix. A name that is just ".exe" is never stripped, because its size must exceed
// four.
bool namesMatch(std::string_view processName, std::string_view name) {
  const bool exe = name.size() > 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".exe");
  return equalsIgnoringCase(processName, name) ||
         (exe && equalsIgnoringCase(processName, name.substr(0, name.size() - 4)));
}

// The tools are unpacked into "file" at each start; where that folder cannot be written they
// are missing for good, and a restart would not bring them.
std::string missingToolMessage(const std::filesystem::path& runDir) {
  const std::filesystem::path folder = runDir / "file";
  std::error_code error;
  if (std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0) return kToolMissingMessage;
  return "程序文件夹不能写入，工具无法解压到：" + folder.string();
}

}  // namespace

bool isProcessRunning(Processes& processes, std::string_view name) {
  if (name.empty()) return false;
  for (const ProcessInfo& process : processes.list())
    if (namesMatch(process.executableName, name)) return true;
  return false;
}

ToolActions::ToolActions(Processes& processes, Ui& ui, KeySender& keys, AutoHide& autoHide,
                         std::filesystem::path runDir, std::function<void()> hideMainWindow)
    : m_processes(processes),
      m_ui(ui),
      m_keys(keys),
      m_autoHide(autoHide),
      m_runDir(std::move(runDir)),
      m_hideMainWindow(std::move(hideMainWindow)) {}

void ToolActions::screenshot() {
  start("file/doziz/doziz.exe", {"--snip"});
}

void ToolActions::ocr() {
  start("file/dedud/dedud.exe", {"--select"});
}

void ToolActions::everything() {
  start("file/Everything/Everything.exe", {});
}

void ToolActions::qq(int key) {
  if (!isProcessRunning(m_processes, "qq.exe")) return tell(kQqMissingMessage);
  if (m_hideMainWindow) m_hideMainWindow();
  // The codes 17 and 18 go ahead of `key`, forming the Ctrl+Alt chord that the QQ functions listen
  // for.
  m_keys.pressKeys({17, 18, key});
}

void ToolActions::start(const char* executable, std::vector<std::string> arguments) {
  const std::filesystem::path exe = m_runDir / executable;
  if (!isExistingFile(exe.string())) return tell(kToolMissingMessage);
  if (m_hideMainWindow) m_hideMainWindow();
  // The executable's own path becomes the first argument, ahead of the requested flags. The tool's
  // folder serves as the working directory.
  arguments.insert(arguments.begin(), exe.string());
  m_processes.startDetached(arguments, exe.parent_path().string());
}

void ToolActions::tell(const char* text) {
  DialogGuard guard(m_autoHide);
  // The message is matched by its text, not by its pointer. Any string equal to
  // kToolMissingMessage is swapped for the result of the folder writability check.
  m_ui.messageBox(text == std::string_view(kToolMissingMessage) ? missingToolMessage(m_runDir) : text,
                  kToolMessageTitle);
}

}  // namespace lz
