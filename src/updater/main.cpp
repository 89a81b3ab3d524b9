#include <QApplication>
#include <filesystem>

#include "net/IniSettingsStore.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/QtUi.h"
#include "settings/IniFile.h"
#include "updater/UpdaterWindow.h"

// The updater lives in "file/" below the main program and reads the main program's config.ini.
// It takes no arguments and always ends with exit code 0.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::error_code ec;
  const std::filesystem::path runDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();

  lz::UpdaterSetup setup;
  setup.baseDir = runDir.parent_path();
  lz::IniFile configFile(setup.baseDir / "config.ini");
  lz::IniSettingsStore settings(configFile);
  lz::LinuxProcesses processes;
  lz::QtUi ui;
  lz::UpdaterWindow window(setup, settings, processes, ui);
  ui.setFallbackOwner(&window);
  QObject::connect(&window, &lz::UpdaterWindow::finished, &app, &QApplication::quit);
  window.show();
  app.exec();
  return 0;
}
