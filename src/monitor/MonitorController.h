#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <optional>

#include "monitor/MonitorState.h"
#include "monitor/WorkingSetTrimmer.h"

namespace lz {

struct LoadedSettings;
class SystemInfo;
class MonitorWindow;

// Owns what the monitor keeps for the whole run (the sampling state and the trim worker)
// and opens and closes the strip for the main window.
class MonitorController : public QObject {
  Q_OBJECT
 public:
  // The strip opens with the transparency `settings` hold at that moment.
  MonitorController(const LoadedSettings& settings, SystemInfo& system, QObject* parent = nullptr);
  // Closes the strip; a running trim is cut short.
  ~MonitorController() override;

  // The main window's half-second check. `mainWindow` is the main window's frame in screen
  // coordinates, `avatarFrame` the AvatarFrame's place in main-window coordinates. Whether the
  // pointer is on its way to the strip is looked at here, at the moment of deciding, so the
  // strip's own 10 ms pointer watch cannot lose a race against this check.
  void followAvatarHover(bool pointerOverAvatar, const QRect& mainWindow, const QRect& avatarFrame);

  // Opens the strip unless it is open already: where the user last put it during this run,
  // else beside the main window.
  void open(const QRect& mainWindow, const QRect& avatarFrame);
  void close();
  bool isOpen() const;
  // The open strip stays when the pointer leaves the avatar (see MonitorWindow::keepOpen).
  bool keptOpen() const { return m_open && m_keepOpen; }
  // The open strip, or nullptr.
  MonitorWindow* window() const;

 private:
  const LoadedSettings& m_settings;
  SystemInfo& m_system;
  bool m_open = false;
  bool m_keepOpen = false;
  MonitorState m_state;
  std::optional<QPoint> m_placed;  // where the user put the strip last
  WorkingSetTrimmer m_trimmer;
  QPointer<MonitorWindow> m_window;
};

}  // namespace lz
