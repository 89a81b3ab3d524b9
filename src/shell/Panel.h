#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/AutoHide.h"
#include "shell/MainWindowLayout.h"

namespace lz {

class IniFile;
class Ui;

// What the panel's rules need of the main window.
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;
  virtual Rect frame() const = 0;  // outer geometry in global logical pixels
  virtual void moveTo(int left, int top) = 0;
  virtual bool isShown() const = 0;
  virtual void setShown(bool shown) = 0;
  virtual bool isMinimised() const = 0;
  virtual void showNormal() = 0;  // visible and not minimised
  virtual void minimise() = 0;    // minimised and invisible
  virtual void setWindowTimerRunning(bool running) = 0;
  // Another window of this program (a memo editor, a box) lies at this point (global logical
  // pixels, as the mouse watch reports them).
  virtual bool isProgramWindowAt(int x, int y) const = 0;
};

// How the pin looks in each state.
struct PinPresentation {
  bool pinnedPicture = false;
  std::string balloon;      // of PinIcon
  std::string itemCaption;  // the pin item of ItemMenu
  bool hideItemEnabled = true;
};

// How the tray icon was used.
enum class TrayActivation {
  Click,        // left button released
  DoubleClick,  // double click
  Context,      // right button released or the menu key
};

// Mouse buttons as the input device reports them.
inline constexpr int kMouseLeft = 256;
inline constexpr int kMouseRight = 257;
inline constexpr int kMouseMiddle = 258;

// Showing, hiding, docking, pinning and the tray: the rules of how the panel comes and goes.
class Panel {
 public:
  struct Hooks {
    std::function<void()> popupTrayMenu;
    std::function<void(const PinPresentation&)> presentPin;
  };

  Panel(PanelWindow& window, Ui& ui, IniFile& settings, Hooks hooks);

  // Pin and holds decide whether the panel may hide itself (each start begins unpinned).
  AutoHide& autoHide() { return m_autoHide; }
  const AutoHide& autoHide() const { return m_autoHide; }
  // A left click outside hides the panel until the tray icon has been used once.
  bool leftClickHides() const { return m_leftClickHides; }
  void showMainWindow();
  void hideMainWindow();
  void minimiseToTray();
  void togglePin();
  // The quit question; true when the user confirmed.
  bool confirmQuit();
  void onTrayEvent(TrayActivation activation);
  void onMouseButton(int code, int state, int pointerX, int pointerY);
  // Position changed: a window minimised from outside goes to the tray like "最小化".
  void onMinimisedFromOutside();
  // The half-second geometry save; writes only what differs from the last save.
  void saveGeometry();

 private:
  // Visible pixels of a hidden panel at the screen edge.
  static constexpr int kDockMargin = 8;

  AutoHide m_autoHide;
  bool m_leftClickHides = true;
  PanelWindow& m_window;
  Ui& m_ui;
  IniFile& m_settings;
  Hooks m_hooks;
  // Where a hidden panel comes back: the saved position, or the one it last had on screen
  // when nothing could be saved (config.ini not writable, hidden before the first save).
  int shownCoordinate(const char* key, int lastVisible, int fallback) const;
  void rememberVisibleFrame();

  bool m_hiddenAtLeftEdge = false;
  bool m_lastSaveFailed = false;
  std::optional<Rect> m_lastSaved;
  std::optional<Rect> m_lastVisible;
};

// The outside test of the mouse watch: a pointer on the right or bottom border counts as inside.
bool isOutside(const Rect& frame, int x, int y);

}  // namespace lz
