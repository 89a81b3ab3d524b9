#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace lz {

class LocalConnection;
class LocalSocketServer;

// A read-only inspection port for end-to-end tests. It exists only when the environment
// variable LZ_TEST_PROBE names a socket path: tests that drive the program with real pointer
// and key events ask it where controls, tabs, list rows and menu items lie on the screen.
// It never changes the state of a widget.
//
// Protocol: one request line in, one reply line out, per connection or several in a row.
// A reply is "ok" or "error" followed by TAB-separated key=value fields; values escape
// backslash, TAB and line breaks as \\ \t \n \r. Records of a list start with a field
// whose key names the record ("window=", "menu=", "action=", "tab=", "row=", "widget=").
//   ping                       → ok
//   widget <objectName>        → name class visible enabled focus x y w h text tooltip window xid
//   tab <index> | tabs         → the tabs of WorkspaceTabs: caption, rect, the part a click
//                                reaches (cx cy cw ch), current, count; the bar's scroll buttons
//   row <objectName> <row>     → one row of an item view (ItemList: its visible view)
//   rows <objectName>          → the viewport (vx vy vw vh) and every row: text, rect, selected
//   menus                      → every visible menu and its actions
//   windows                    → every visible top-level widget
//   focus                      → the focus widget, the active window, modal and popup
//   text <objectName>          → the text of a line edit, label, combo box, button, text box
//   find <text>                → visible buttons and labels showing exactly <text>
class WidgetProbe : public QObject {
  Q_OBJECT
 public:
  enum class Answers { AtOnce, AfterStart };

  // Listens on the path LZ_TEST_PROBE names; null when the variable is unset or the path is
  // taken (a second copy of the program leaves the first one's port alone). With AfterStart
  // every reply is "error" (starting) until markStarted(). Only builds made with the tests
  // (LZ_TEST_HOOKS) read the variable; any other build always gets null.
  static std::unique_ptr<WidgetProbe> startFromEnvironment(Answers answers = Answers::AtOnce);

  ~WidgetProbe() override;

  void markStarted() { m_started = true; }

  // The reply to one request line (without its line break).
  static QString answer(const QString& request);

 private:
  WidgetProbe();
  void serve(LocalConnection& client);

  LocalSocketServer* m_server;
  bool m_started = false;
};

}  // namespace lz
