#pragma once
// Steps of the panel that several end-to-end tests take, built on DesktopSession.

#include <string>
#include <vector>

#include "e2e/DesktopSession.h"

namespace lz::e2e {

// config.ini lines that give the panel a folder tab at start ("[wenjianjia]" name=path).
std::string folderTabConfig(const std::string& name, const fs::path& folder);

// The add-folder page as a person uses it: the last tab, a click into the path box, the path
// typed into the folder dialog, a name, "添 加"; waits until the new tab is the current one.
::testing::AssertionResult addFolderTab(DesktopSession& session, const fs::path& folder, const std::string& name);

// A right click into a spot of the item list's rows area (fractions of its size) and the menu it opens.
::testing::AssertionResult openItemMenu(DesktopSession& session, double fx = 0.9, double fy = 0.9);

// PinIcon's tip tells whether the panel is pinned.
::testing::AssertionResult pinTipReads(DesktopSession& session, const std::string& tip);

// The current tab shows the control `objectName` (ItemList, MemoList, SearchNameEdit, AddFolderButton).
::testing::AssertionResult tabShows(DesktopSession& session, const std::string& caption, const std::string& objectName);

// Sets the time of day of a program started with LZ_TEST_CLOCK_FILE=`clockFile` (it runs on
// from there), replacing the file in one step so the program never reads half of it.
void setProgramClock(const fs::path& clockFile, const std::string& moment);

// The shown windows with this text (message boxes), in the order the probe lists them.
std::vector<WindowInfo> boxesWithText(DesktopSession& session, const std::string& text);

// A visible window of process `pid` titled exactly `title` (as xdotool gives it), or "". For
// windows the probe cannot tell of: another program's, or a box shown while the panel starts.
std::string visibleWindowOf(int pid, const std::string& title);

}  // namespace lz::e2e
