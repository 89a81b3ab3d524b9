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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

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

bool ToolActions::toolRuns(std::string_view processName) {
  for (const ProcessInfo& process : m_processes.list())
    if (namesMatch(process.executableName, processName) && liesBelow(m_executableOf(process.pid), m_runDir / "file"))
      return true;
  return false;
}

ToolActions::ToolActions(Processes& processes, Ui& ui, KeySender& keys, AutoHide& autoHide,
                         std::filesystem::path runDir, std::function<void()> hideMainWindow, ExecutableOf executableOf)
    : m_processes(processes),
      m_ui(ui),
      m_keys(keys),
      m_autoHide(autoHide),
      m_runDir(std::move(runDir)),
      m_hideMainWindow(std::move(hideMainWindow)),
      m_executableOf(std::move(executableOf)) {}

void ToolActions::screenshot() {
  startAndPress("doziz.exe", "file/doziz/doziz.exe", 900, {16, 'J'});
}

void ToolActions::ocr() {
  startAndPress("dedud.exe", "file/dedud/dedud.exe", 800, {16, 'H'});
}

void ToolActions::everything() {
  const std::filesystem::path exe = m_runDir / "file/Everything/Everything.exe";
  if (!isExistingFile(exe.string())) return tell(kToolMissingMessage);
  if (m_hideMainWindow) m_hideMainWindow();
  m_processes.startDetached({exe.string()}, exe.parent_path().string());
}

void ToolActions::qq(int key) {
  if (!isProcessRunning(m_processes, "qq.exe")) return tell(kQqMissingMessage);
  if (m_hideMainWindow) m_hideMainWindow();
  m_keys.pressKeys({17, 18, key});
}

void ToolActions::startAndPress(std::string_view processName, const char* executable, int waitMs,
                                const std::vector<int>& keys) {
  const std::filesystem::path exe = m_runDir / executable;
  bool running = toolRuns(processName);
  // Pressing the tool's key without the tool would type it into whatever window has the focus.
  if (!running && !isExistingFile(exe.string())) return tell(kToolMissingMessage);
  if (m_hideMainWindow) m_hideMainWindow();
  if (!running) {
    m_processes.startDetached({exe.string()}, exe.parent_path().string());
    m_ui.waitProcessingEvents(waitMs);
    running = toolRuns(processName);
  }
  if (running) m_keys.pressKeys(keys);
}

void ToolActions::tell(const char* text) {
  DialogGuard guard(m_autoHide);
  m_ui.messageBox(text == std::string_view(kToolMissingMessage) ? missingToolMessage(m_runDir) : text,
                  kToolMessageTitle);
}

}  // namespace lz
