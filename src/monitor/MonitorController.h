#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "monitor/MonitorState.h"
#include "monitor/WorkingSetTrimmer.h"

namespace lz {

struct AppState;
class SystemInfo;
class MonitorWindow;

// Owns what the monitor keeps for the whole run (the sampling state and the trim worker)
// and opens and closes the strip for the main window. Destroy it before the AppState.
class MonitorController : public QObject {
  Q_OBJECT
 public:
  MonitorController(AppState& app, SystemInfo& system, QObject* parent = nullptr);
  // Closes the strip; a running trim is cut short.
  ~MonitorController() override;

  // The main window's half-second check. `mainWindow` is the main window's frame in screen
  // coordinates, `avatarFrame` the AvatarFrame's place in main-window coordinates.
  void followAvatarHover(bool pointerOverAvatar, const QRect& mainWindow, const QRect& avatarFrame);

  // Opens the strip beside the main window unless it is open already.
  void open(const QRect& mainWindow, const QRect& avatarFrame);
  void close();
  bool isOpen() const;
  // The open strip, or nullptr.
  MonitorWindow* window() const;

 private:
  AppState& m_app;
  SystemInfo& m_system;
  MonitorState m_state;
  WorkingSetTrimmer m_trimmer;
  QPointer<MonitorWindow> m_window;
};

}  // namespace lz
