/*
 * Runs versionCheck on a worker thread and gives it a host that carries each window call onto the
 * main window's event loop. The caption and the program end are posted without waiting; the
 * question and the clean-up go through m_gate, and the worker waits there for their result. The
 * destructor sets the cancel flag and abandons the gate before it joins the worker.
 */
#include "net/VersionCheckThread.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/Ui.h"
#include "platform/linux/WindowStacking.h"

namespace lz {

class VersionCheckThread::PostingHost : public VersionCheckHost {
 public:
  explicit PostingHost(VersionCheckThread& owner) : m_owner(owner) {}

  void showCaption(const std::string& caption) override {
    QWidget* window = &m_owner.m_window;
    // The caption is copied into the posted lambda, because the reference argument does not
    // outlive this call.
    QMetaObject::invokeMethod(
        window, [window, text = QString::fromStdString(caption)] { window->setWindowTitle(text); },
        Qt::QueuedConnection);
  }

  int askToUpdate(const std::string& text, const std::string& title) override {
    VersionCheckThread& owner = m_owner;
    const auto answer = owner.m_gate.call<int>(&owner.m_window, [&owner, text, title] {
      if (owner.m_hooks.ask) return owner.m_hooks.ask(text, title);
      stayOnTop(owner.m_window);
      return owner.m_ui.messageBox(text, title, MessageButtons::OkCancel);
    });
    // A gate call that yields no answer counts as Cancel, so no update starts.
    return answer.value_or(kAnswerCancel);
  }

  void cleanUpForQuit() override {
    VersionCheckThread& owner = m_owner;
    owner.m_gate.call<bool>(&owner.m_window, [&owner] {
      if (owner.m_hooks.cleanUpForQuit) owner.m_hooks.cleanUpForQuit();
      return true;
    });
  }

  void endProgram() override {
    QMetaObject::invokeMethod(
        &m_owner.m_window,
        [end = m_owner.m_hooks.endProgram] {
          if (end) {
            end();
          } else {
            QCoreApplication::exit(0);
          }
        },
        Qt::QueuedConnection);
  }

 private:
  // On the window that exists: new flags would make Qt create another one (a new X window,
  // and a flicker).
  static void stayOnTop(QWidget& window) { setStaysOnTop(window, true); }

  VersionCheckThread& m_owner;
};

VersionCheckThread::VersionCheckThread(QWidget& mainWindow, VersionCheckSetup setup, SettingsStore& settings,
                                       Processes& processes, Ui& ui, VersionCheckHooks hooks)
    : m_window(mainWindow), m_setup(std::move(setup)), m_ui(ui), m_hooks(std::move(hooks)) {
  // Set before the thread starts, so the fetch can see a cancellation from its first step.
  m_setup.cancel = &m_cancel;
  m_worker = std::thread([this, &settings, &processes] {
    PostingHost host(*this);
    versionCheck(m_setup, settings, processes, host);
    m_finished = true;
  });
}

VersionCheckThread::~VersionCheckThread() {
  m_cancel = true;
  m_gate.abandon();
  if (m_worker.joinable()) m_worker.join();
}

}  // namespace lz
