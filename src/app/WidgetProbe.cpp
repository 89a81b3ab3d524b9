/*
 * Answers a test's questions about the live widgets over a local socket, in builds with test
 * hooks, when LZ_TEST_PROBE names the socket path. serve takes each newline-ended request, and
 * answer splits it into a verb and an argument for one of the answer functions, which find widgets
 * by objectName among all of the application's widgets. Each reply is one line: "ok" followed by
 * tab-separated key=value fields built by Reply, or "error" with a message. Until m_started is
 * true every request is answered with "starting".
 */
#include "app/WidgetProbe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <algorithm>

#include "platform/linux/LocalSocketServer.h"

namespace lz {
namespace {

// Backslashes are doubled first, so the escapes added after them stay single; a value holding a
// tab, newline or return then cannot break the tab-separated fields or the one-line reply.
QString escaped(QString value) {
  value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
  value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return value;
}

// Collects fields in order; keys repeat freely, so a key such as "tab" or "row" opens each record
// and the fields after it belong to that record.
class Reply {
 public:
  Reply& add(const char* key, const QString& value) {
    m_text += QLatin1Char('\t') + QLatin1String(key) + QLatin1Char('=') + escaped(value);
    return *this;
  }
  Reply& add(const char* key, int value) { return add(key, QString::number(value)); }
  Reply& flag(const char* key, bool value) { return add(key, value ? 1 : 0); }
  Reply& rect(const QRect& r) { return add("x", r.x()).add("y", r.y()).add("w", r.width()).add("h", r.height()); }
  QString ok() const { return QStringLiteral("ok") + m_text; }

 private:
  QString m_text;
};

// Escaped like the fields, so a message holding a newline still keeps the reply on one line.
QString failure(const QString& why) {
  return QStringLiteral("error\tmessage=") + escaped(why);
}

QRect globalRect(const QWidget* widget) {
  return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Shown on the screen: visible itself, and its window neither hidden nor minimised.
bool onScreen(const QWidget* widget) {
  const QWidget* window = widget->window();
  return widget->isVisible() && window->isVisible() && !window->isMinimized();
}

// A caption as the user reads it: "&X" marks a mnemonic, "&&" is a literal "&".
QString withoutMnemonics(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A '&' skips itself and keeps the next character: "Save &As" gives "Save As", "A&&B" gives
    // "A&B"; a trailing '&' has no next character and is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

QString textOf(const QWidget* widget) {
  // The first cast that matches wins; a widget of none of these types gives its window title only
  // when it is itself a window, else empty text.
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* box = qobject_cast<const QMessageBox*>(widget)) return box->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->toPlainText();
  if (auto* rich = qobject_cast<const QTextEdit*>(widget)) return rich->toPlainText();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (widget->isWindow()) return widget->windowTitle();
  return {};
}

// The widget of that objectName; a shown one wins over a hidden one of the same name.
QWidget* widgetNamed(const QString& name) {
  // Scans every widget of the application: returns the first on-screen match at once, else the
  // first hidden one seen, else null.
  QWidget* hidden = nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() != name) continue;
    if (onScreen(widget)) return widget;
    if (!hidden) hidden = widget;
  }
  return hidden;
}

QTabWidget* workspaceTabs() {
  return qobject_cast<QTabWidget*>(widgetNamed(QStringLiteral("WorkspaceTabs")));
}

// An item view by name; a container of views (the item list) gives its visible view.
QAbstractItemView* itemViewNamed(const QString& name) {
  QWidget* widget = widgetNamed(name);
  if (!widget) return nullptr;
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) return view;
  // A container gives its first visible descendant view, else its first view, else null.
  QAbstractItemView* first = nullptr;
  for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
    if (view->isVisible()) return view;
    if (!first) first = view;
  }
  return first;
}

void addWidget(Reply& reply, const char* recordKey, const QWidget* widget) {
  // One record under recordKey; xid is the native id of the widget's window, as Qt's internalWinId
  // gives it.
  reply.add(recordKey, widget->objectName())
      .add("class", QString::fromLatin1(widget->metaObject()->className()))
      .flag("visible", onScreen(widget))
      .flag("enabled", widget->isEnabled())
      .flag("focus", widget->hasFocus())
      .rect(globalRect(widget))
      .add("text", textOf(widget))
      .add("tooltip", widget->toolTip())
      .add("window", widget->window()->objectName())
      .add("xid", QString::number(widget->window()->internalWinId()));
}

QString answerWidget(const QString& name) {
  const QWidget* widget = widgetNamed(name);
  if (!widget) return failure(QStringLiteral("no widget ") + name);
  Reply reply;
  addWidget(reply, "name", widget);
  return reply.ok();
}

// The part of a tab a click reaches: inside the bar and not under its scroll buttons.
QRect clickablePart(const QTabBar* bar, QRect local) {
  local = local.intersected(bar->rect());
  // The West and East shapes count as vertical; for them the tab is cut at the top of a button,
  // else at its left.
  const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast ||
                        bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
  // Each visible scroll button overlapping the tab trims it: a horizontal tab spanning x 300 to
  // 399 with a button whose left edge is 350 keeps 300 to 349.
  for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    if (!button->isVisible() || !button->geometry().intersects(local)) continue;
    const QRect b = button->geometry();
    if (vertical)
      local.setBottom(std::min(local.bottom(), b.top() - 1));
    else
      local.setRight(std::min(local.right(), b.left() - 1));
  }
  return local;
}

void addTab(Reply& reply, const QTabBar* bar, int index) {
  const QRect local = bar->tabRect(index);
  const QRect part = clickablePart(bar, local);
  // The tab counts as visible only when its bar is on screen and some clickable part remains.
  reply.add("tab", index)
      .add("caption", bar->tabText(index))
      .add("tooltip", bar->tabToolTip(index))
      .flag("visible", onScreen(bar) && part.isValid() && !part.isEmpty())
      .flag("current", bar->currentIndex() == index)
      .rect({bar->mapToGlobal(local.topLeft()), local.size()});
  // The full tab goes in x/y/w/h and its clickable part in cx/cy/cw/ch, with cw and ch 0 when
  // nothing of the tab can be clicked.
  const QRect global(bar->mapToGlobal(part.topLeft()), part.size());
  reply.add("cx", global.x())
      .add("cy", global.y())
      .add("cw", part.isValid() ? global.width() : 0)
      .add("ch", part.isValid() ? global.height() : 0);
}

QString answerTabs(const QString& argument) {
  const QTabWidget* tabs = workspaceTabs();
  if (!tabs) return failure(QStringLiteral("no WorkspaceTabs"));
  const QTabBar* bar = tabs->tabBar();
  Reply reply;
  reply.add("count", bar->count()).add("current", bar->currentIndex());
  // The bar's scroll buttons, for tabs that do not fit.
  for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (button->isVisible())
      reply.add("scroll", button->objectName()).flag("enabled", button->isEnabled()).rect(globalRect(button));
  // With no argument every tab follows the count, current index and scroll buttons; otherwise only
  // the tab whose index the argument gives.
  if (argument.isEmpty()) {
    for (int i = 0; i < bar->count(); ++i) addTab(reply, bar, i);
    return reply.ok();
  }
  bool number = false;
  const int index = argument.toInt(&number);
  // A non-number or out-of-range index is an error: with 5 tabs, "tab 7" answers "no tab 7".
  if (!number || index < 0 || index >= bar->count()) return failure(QStringLiteral("no tab ") + argument);
  addTab(reply, bar, index);
  return reply.ok();
}

void addRow(Reply& reply, QAbstractItemView* view, int row) {
  const QAbstractItemModel* model = view->model();
  // Only rows directly under the view's root index are counted and listed; the row's text and
  // selection come from its first column.
  const QModelIndex index = model->index(row, 0, view->rootIndex());
  QRect local = view->visualRect(index);
  // A row of a tree or table spans every shown column.
  if (auto* tree = qobject_cast<QTreeView*>(view))
    for (int column = 1; column < model->columnCount(view->rootIndex()); ++column)
      if (!tree->isColumnHidden(column))
        local = local.united(view->visualRect(model->index(row, column, view->rootIndex())));
  const QWidget* viewport = view->viewport();
  // current holds when the view's current index is valid and on this row; visible holds when the
  // viewport is on screen and the row's rectangle overlaps it at least in part, so a row half
  // scrolled out still counts.
  reply.add("row", row)
      .add("text", index.data(Qt::DisplayRole).toString())
      .flag("selected", view->selectionModel() && view->selectionModel()->isSelected(index))
      .flag("current", view->currentIndex().row() == row && view->currentIndex().isValid())
      .flag("visible", onScreen(viewport) && viewport->rect().intersects(local))
      .rect({viewport->mapToGlobal(local.topLeft()), local.size()});
}

QString answerRows(const QString& argument, bool one) {
  QString name = argument;
  int row = -1;
  if (one) {
    // The row follows the last space, so "ItemList 2" gives view ItemList and row 2; no space, a
    // space only at the start, or a non-number row fails.
    const qsizetype space = argument.lastIndexOf(QLatin1Char(' '));
    bool number = false;
    if (space > 0) row = argument.mid(space + 1).toInt(&number);
    if (!number) return failure(QStringLiteral("expected: row <objectName> <row>"));
    name = argument.left(space);
  }
  QAbstractItemView* view = itemViewNamed(name);
  if (!view || !view->model()) return failure(QStringLiteral("no item view ") + name);
  const int count = view->model()->rowCount(view->rootIndex());
  Reply reply;
  reply.add("view", view->objectName()).add("count", count).flag("viewVisible", onScreen(view));
  // Where the rows are drawn: a click there, beside every row, reaches the view itself.
  const QWidget* viewport = view->viewport();
  const QRect area(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
  reply.add("vx", area.x()).add("vy", area.y()).add("vw", area.width()).add("vh", area.height());
  if (one) {
    // The row is checked only after the view is found, so the error can give the count, e.g. "no
    // row 5 of 3".
    if (row < 0 || row >= count) return failure(QStringLiteral("no row %1 of %2").arg(row).arg(count));
    addRow(reply, view, row);
    return reply.ok();
  }
  for (int i = 0; i < count; ++i) addRow(reply, view, i);
  return reply.ok();
}

QString answerMenus() {
  Reply reply;
  // Only menus open as top-level popups are listed; each "menu" record is followed by its visible
  // actions, separators included and flagged.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* menu = qobject_cast<QMenu*>(top);
    if (!menu || !menu->isVisible()) continue;
    reply.add("menu", menu->objectName()).add("title", menu->title()).rect(menu->geometry());
    for (QAction* action : menu->actions()) {
      if (!action->isVisible()) continue;
      const QRect local = menu->actionGeometry(action);
      reply.add("action", action->objectName())
          .add("text", action->text())
          .flag("enabled", action->isEnabled())
          .flag("separator", action->isSeparator())
          .add("submenu", action->menu() ? action->menu()->objectName() : QString())
          .flag("active", menu->activeAction() == action)
          .rect({menu->mapToGlobal(local.topLeft()), local.size()});
    }
  }
  return reply.ok();
}

QString answerWindows() {
  Reply reply;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Every visible top-level widget, open menus and message boxes included; text is filled only
    // for a message box.
    if (!top->isVisible()) continue;
    reply.add("window", top->objectName())
        .add("class", QString::fromLatin1(top->metaObject()->className()))
        .add("title", top->windowTitle())
        .add("text", qobject_cast<QMessageBox*>(top) ? textOf(top) : QString())
        .flag("modal", top->isModal())
        .flag("active", top->isActiveWindow())
        .flag("minimized", top->isMinimized())
        .add("xid", QString::number(top->internalWinId()))
        .rect(top->geometry());
  }
  return reply.ok();
}

QString nameOf(const QWidget* widget) {
  // Empty for null; a widget without an objectName is named by its class instead.
  if (!widget) return {};
  return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

QString answerFocus() {
  // Any of the focus widget, active window, modal and popup may be absent; their fields are then
  // empty.
  const QWidget* focus = QApplication::focusWidget();
  Reply reply;
  reply.add("focus", focus ? focus->objectName() : QString())
      .add("class", focus ? QString::fromLatin1(focus->metaObject()->className()) : QString())
      .add("window", focus ? nameOf(focus->window()) : QString())
      .add("activeWindow", nameOf(QApplication::activeWindow()))
      .add("modal", nameOf(QApplication::activeModalWidget()))
      .add("popup", nameOf(QApplication::activePopupWidget()));
  return reply.ok();
}

QString answerText(const QString& name) {
  const QWidget* widget = widgetNamed(name);
  if (!widget) return failure(QStringLiteral("no widget ") + name);
  return Reply().add("text", textOf(widget)).ok();
}

// Matches the whole text exactly among on-screen buttons (mnemonic marks removed) and labels (text
// as set); each match adds a "widget" record, and no match is still an ok reply with no fields.
QString answerFind(const QString& text) {
  Reply reply;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (!onScreen(widget)) continue;
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      shown = withoutMnemonics(button->text());
    else if (auto* label = qobject_cast<QLabel*>(widget))
      shown = label->text();
    else
      continue;
    if (shown != text) continue;
    addWidget(reply, "widget", widget);
  }
  return reply.ok();
}

}  // namespace

WidgetProbe::WidgetProbe()
    : m_server(new LocalSocketServer([this](LocalConnection& client) { serve(client); }, this)) {}

WidgetProbe::~WidgetProbe() = default;

std::unique_ptr<WidgetProbe> WidgetProbe::startFromEnvironment(Answers answers) {
#ifndef LZ_TEST_HOOKS
  // A build without tests takes no orders from its environment.
  Q_UNUSED(answers);
  return nullptr;
#else
  const QString path = qEnvironmentVariable("LZ_TEST_PROBE");
  if (path.isEmpty()) return nullptr;
  std::unique_ptr<WidgetProbe> probe(new WidgetProbe);
  // With Answers::AtOnce the probe answers at once; otherwise it answers "starting" until
  // m_started is set.
  probe->m_started = answers == Answers::AtOnce;
  // A socket that cannot listen gives no probe; the one built is destroyed with the unique_ptr.
  if (!probe->m_server->listen(path)) return nullptr;
  return probe;
#endif
}

void WidgetProbe::serve(LocalConnection& client) {
  // Handles every complete line waiting in the client's buffer, removing each with its newline; a
  // tail without a newline waits for more data.
  for (qsizetype end = client.pending().indexOf('\n'); end >= 0; end = client.pending().indexOf('\n')) {
    const QString request = QString::fromUtf8(client.pending().left(end)).trimmed();
    client.pending().remove(0, end + 1);
    // The window is up before the program has finished starting (its first frame comes
    // first); a test that asked now would act on a panel not yet wired up.
    const QString reply = m_started ? answer(request) : failure(QStringLiteral("starting"));
    // A failed send stops the loop, leaving any further lines in the buffer.
    if (!client.send((reply + QLatin1Char('\n')).toUtf8())) return;
  }
}

QString WidgetProbe::answer(const QString& request) {
  // The verb runs to the first space and the rest, trimmed, is the argument; an empty request or
  // unknown verb gets "unknown request" with the verb.
  const qsizetype space = request.indexOf(QLatin1Char(' '));
  const QString verb = space < 0 ? request : request.left(space);
  const QString argument = space < 0 ? QString() : request.mid(space + 1).trimmed();
  if (verb == QLatin1String("ping")) return Reply().ok();
  if (verb == QLatin1String("widget")) return answerWidget(argument);
  if (verb == QLatin1String("tab") || verb == QLatin1String("tabs")) return answerTabs(argument);
  if (verb == QLatin1String("row")) return answerRows(argument, true);
  if (verb == QLatin1String("rows")) return answerRows(argument, false);
  if (verb == QLatin1String("menus")) return answerMenus();
  if (verb == QLatin1String("windows")) return answerWindows();
  if (verb == QLatin1String("focus")) return answerFocus();
  if (verb == QLatin1String("text")) return answerText(argument);
  if (verb == QLatin1String("find")) return answerFind(argument);
  return failure(QStringLiteral("unknown request ") + verb);
}

}  // namespace lz
