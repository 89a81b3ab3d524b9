#include "tools/SiblingLaunch.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "net/SettingsStore.h"
#include "net/VersionFeed.h"
#include "platform/Ui.h"
#include "shell/DialogGuard.h"
#include "tools/DownloadJob.h"
#include "tools/ToolActions.h"
#include "workspace/Launching.h"

namespace lz {
namespace fs = std::filesystem;

std::string readFileVersion(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = kFileVersionMarker;
  for (auto at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1)) {
    std::string version;
    for (auto i = at + marker.size();
         i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == '.'); ++i)
      version += bytes[i];
    if (!version.empty() && std::isdigit(static_cast<unsigned char>(version.front()))) return version;
  }
  return {};
}

bool hasUnfinishedDownload(const fs::path& runDir, const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(runDir / "file", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || !name.ends_with(".zip") || !entry.is_regular_file(ec)) continue;
    if (name.substr(0, name.size() - 5) == folder) return true;
  }
  return false;
}

std::optional<std::string> launchSiblingTool(const std::string& idlePath, const SiblingLaunchPorts& ports) {
  const std::string& P = idlePath;
  // Sibling tools live only in this run folder's tool area. A ".dll" row elsewhere (say a
  // library under someone's "profile/" folder) is opened as it stands: never renamed, no
  // process ended, no folder removed.
  const std::string toolArea = (ports.runDir / "file").string() + "/";
  if (P.size() < 8 || !P.starts_with(toolArea)) return P;
  // 1. A copy that still runs from our "file/" folder is ended; a program of the same name
  // elsewhere is none of ours.
  const std::string exeName = P.substr(P.size() - 8, 4) + ".exe";
  const std::string X = P.substr(0, P.size() - 4) + ".exe";
  if (isProcessRunning(ports.processes, exeName))
    endToolProcesses(ports.processes, exeName, ports.runDir / "file", ports.executableOf);
  // 2. A leftover ".exe" gets its idle name back (not when both exist).
  if (isExistingFile(X)) renameIfValidPath(X, P);
  // 3. Without a tool folder the row is opened as it stands.
  const std::string folder = toolFolderName(P);
  if (folder.empty()) return P;
  // 4.
  if (ports.osBits != 64 &&
      std::find(kNeedsWindows64.begin(), kNeedsWindows64.end(), folder) != kNeedsWindows64.end()) {
    DialogGuard guard(ports.autoHide);
    ports.ui.messageBox(kNeeds64BitMessage, kToolMessageTitle);
    return std::nullopt;
  }
  // 5.–6.
  if (hasUnfinishedDownload(ports.runDir, folder) || !isExistingFile(P)) {
    DownloadJob job{folder, splitDownloadRequests(ports.settings.read("chengxu", folder))};
    if (ports.download) {
      DialogGuard guard(ports.autoHide, AutoHide::OnTop::Drop);
      ports.download(job);
    }
  }
  // 7. A failed rename (nothing was downloaded) is ignored: the shell is asked to open nothing.
  changeExtensionAndRename(P, ".exe");
  if (ports.watch) ports.watch(X);
  // 8.
  if (isExistingFile(X)) {
    std::string announced;
    if (X.ends_with("pelu.exe"))
      announced = ports.settings.read("chengxu", "Kavrin版本");
    else if (X.ends_with("tirn.exe"))
      announced = ports.settings.read("chengxu", "Zeldor版本");
    else
      return X;
    const std::string present = readFileVersion(X);
    // Only a newer announced version is offered: an older one is no update.
    if (isNewerVersion(announced, present)) {
      int answer = kAnswerNo;
      {
        DialogGuard guard(ports.autoHide, AutoHide::OnTop::Drop);
        answer = ports.ui.messageBox("该软件现版本：" + present + "，发现有新版本：" + announced + "，是否更新？",
                                     kToolMessageTitle, MessageButtons::YesNo, MessageIcon::Question);
      }
      if (answer == kAnswerYes) {
        std::error_code ec;
        if (X.size() > 9) fs::remove_all(X.substr(0, X.size() - 9), ec);
        if (ports.relaunch) ports.relaunch();
        return std::nullopt;
      }
    }
  }
  return X;
}

}  // namespace lz
