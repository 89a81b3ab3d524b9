/*
 * Carries out the panel steps that several end-to-end tests share, each as a short run of
 * DesktopSession clicks, keys and waits. Every step that returns an AssertionResult hands back the
 * first failing sub-step's result unchanged, so a failure names the exact click or wait that went
 * wrong. addFolderTab begins with tabShows on the add-folder page. visibleWindowOf asks xdotool
 * directly instead of the session.
 */
#include "e2e/PanelSteps.h"

#include <fstream>
#include <sstream>

#include "support/ProcessRunner.h"

namespace lz::e2e {

// Each line ends in CRLF; e.g. name "docs" and folder "/h/docs" give
// "[wenjianjia]\r\ndocs=/h/docs\r\n".
std::string folderTabConfig(const std::string& name, const fs::path& folder) {
  return "[wenjianjia]\r\n" + name + "=" + folder.string() + "\r\n";
}

::testing::AssertionResult addFolderTab(DesktopSession& session, const fs::path& folder, const std::string& name) {
  if (auto page = tabShows(session, "", "AddFolderButton"); !page) return page;
  if (auto clicked = session.clickControl("FolderPathEdit"); !clicked) return clicked;
  if (auto dialog = session.waitWindow("QFileDialog"); !dialog) return dialog;
  // Typing starts only once the dialog's focused control is a QLineEdit, so the keys reach the
  // name box.
  if (auto typing = session.waitFor("the folder dialog's name box to take the keys",
                                    [&] { return session.focus().get("class") == "QLineEdit"; });
      !typing)
    return typing;
  // Selecting all first lets the typed path replace whatever the box already holds.
  session.key("ctrl+a");
  session.typeAscii(folder.string());
  session.key("Return");
  // A first Return may only close the completion list under the name box.
  if (!session.waitFor(
          "the folder dialog to close", [&] { return !session.window("QFileDialog"); }, 4000))
    session.key("Return");
  if (auto closed = session.waitNoWindow("QFileDialog"); !closed) return closed;
  // The path box must match folder.string() exactly, so a differently spelled path fails here.
  if (auto path = session.waitFor("FolderPathEdit to show the folder",
                                  [&] { return session.text("FolderPathEdit") == folder.string(); });
      !path)
    return path;
  if (auto named = session.typeInto("FolderNameEdit", name); !named) return named;
  if (auto added = session.clickControl("AddFolderButton"); !added) return added;
  return session.waitFor("the tab \"" + name + "\" to be current", [&] {
    const auto tab = session.tab(name);
    return tab && tab->current;
  });
}

::testing::AssertionResult openItemMenu(DesktopSession& session, double fx, double fy) {
  if (auto clicked = session.clickViewportAt("ItemList", fx, fy, 3); !clicked) return clicked;
  return session.waitMenu("ItemMenu");
}

::testing::AssertionResult pinTipReads(DesktopSession& session, const std::string& tip) {
  // A missing PinIcon counts as not yet, so the wait goes on until the tip matches exactly.
  return session.waitFor("PinIcon's tip \"" + tip + "\"", [&] {
    const auto pin = session.widget("PinIcon");
    return pin && pin->tooltip == tip;
  });
}

::testing::AssertionResult tabShows(DesktopSession& session, const std::string& caption,
                                    const std::string& objectName) {
  if (auto clicked = session.clickTab(caption); !clicked) return clicked;
  return session.waitFor("tab \"" + caption + "\" to show " + objectName, [&] {
    const auto tab = session.tab(caption);
    const auto control = session.widget(objectName);
    // Both checks are needed: the tab must be current and the control must be visible.
    return tab && tab->current && control && control->visible;
  });
}

void setProgramClock(const fs::path& clockFile, const std::string& moment) {
  // The new file sits beside clockFile, so the rename stays within one folder.
  const fs::path next = clockFile.string() + ".new";
  std::ofstream(next) << moment << "\n";
  fs::rename(next, clockFile);
}

std::vector<WindowInfo> boxesWithText(DesktopSession& session, const std::string& text) {
  std::vector<WindowInfo> boxes;
  // Matches the whole text exactly, keeping the session's window order.
  for (const WindowInfo& w : session.windows())
    if (w.text == text) boxes.push_back(w);
  return boxes;
}

std::string visibleWindowOf(int pid, const std::string& title) {
  std::istringstream windows(
      lz::testing::runCapture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
  // xdotool prints one window id per line, and each id is then asked for its name.
  for (std::string window; std::getline(windows, window);) {
    std::string name = lz::testing::runCapture({"xdotool", "getwindowname", window});
    // Only one trailing newline is dropped before the exact comparison.
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == title) return window;
  }
  // Also the result when the search lists no windows at all.
  return {};
}

}  // namespace lz::e2e
