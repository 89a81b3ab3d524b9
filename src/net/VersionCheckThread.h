#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "net/VersionCheck.h"
#include "platform/linux/UiCallGate.h"

class QWidget;

namespace lz {

class Processes;
class SettingsStore;
class Ui;

// Hooks of the main window into the check; each runs on the event loop and may be left empty.
struct VersionCheckHooks {
  // Asks the update question; default: the main window is put on top for good and the question
  // is shown with the Ui port (OK and Cancel).
  std::function<int(const std::string& text, const std::string& title)> ask;
  // The clean-up of quitting, run after OK and before the updater starts; default: nothing.
  std::function<void()> cleanUpForQuit;
  // Ends the program once the updater runs; default: QCoreApplication::exit(0).
  std::function<void()> endProgram;
};

// Runs versionCheck on its own thread, once, from construction. The caption, the question and
// the clean-up are carried over to the event loop; the worker waits there for the answer.
// Destroying the object abandons a fetch or question still under way and joins the thread.
class VersionCheckThread {
 public:
  VersionCheckThread(QWidget& mainWindow, VersionCheckSetup setup, SettingsStore& settings, Processes& processes,
                     Ui& ui, VersionCheckHooks hooks = {});
  ~VersionCheckThread();
  VersionCheckThread(const VersionCheckThread&) = delete;
  VersionCheckThread& operator=(const VersionCheckThread&) = delete;

  bool finished() const { return m_finished; }

 private:
  class PostingHost;

  QWidget& m_window;
  VersionCheckSetup m_setup;
  Ui& m_ui;
  VersionCheckHooks m_hooks;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_finished{false};
  UiCallGate m_gate;
  std::thread m_worker;
};

}  // namespace lz
