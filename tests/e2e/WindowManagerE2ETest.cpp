// The panel among a window manager's habits: "show desktop", quick clicks, and dialogs that
// change its stacking.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "e2e/PanelSteps.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

// What a desktop's "show desktop" button sends: _NET_SHOWING_DESKTOP to the root window.
void showDesktop(bool on) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  const char name[] = "_NET_SHOWING_DESKTOP";
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = root;
  event.type = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  event.data.data32[0] = on ? 1 : 0;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  std::free(atom);
  xcb_disconnect(c);
}

class WindowManagerE2E : public SessionTest {};

TEST_F(WindowManagerE2E, AfterShowDesktopF1AndTheMiddleButtonShowThePanel) {
  if (!DesktopSession::windowManagerRuns()) GTEST_SKIP() << "\"show desktop\" needs a window manager";
  ASSERT_TRUE(session.start());
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // openbox takes the request as a toggle when it believes the desktop is shown already (as
    // it does on a screen without other windows): ask again until the panel is gone.
    const auto hidden = [&] { return !session.windowState(session.mainWindowXid()).viewable; };
    for (int ask = 0; ask < 3 && !hidden(); ++ask) {
      showDesktop(true);
      lz::testing::waitUntil(hidden, 3000);
    }
    ASSERT_TRUE(session.waitFor("the desktop to be shown", hidden));
    if (round % 2 == 0)
      session.key("F1");
    else
      session.middleClick(session.freeSpot());
    ASSERT_TRUE(session.waitPanelShown(true)) << (round % 2 == 0 ? "F1" : "the middle button") << " hid it";
  }
}

TEST_F(WindowManagerE2E, AQuickClickOnAFreeSpotLeavesThePanelWhereItIs) {
  ASSERT_TRUE(session.start());
  const auto band = session.widget("BottomBar");
  ASSERT_TRUE(band && band->visible);
  const Point spot{band->rect.x + band->rect.w / 2, band->rect.y + band->rect.h / 2};
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Rect before = session.panelGeometry();
    // Pressed for about 5 ms: quicker than a window manager takes its grab.
    lz::testing::runCapture({"xdotool", "mousemove", std::to_string(spot.x), std::to_string(spot.y), "mousedown", "1",
                             "sleep", "0.005", "mouseup", "1"});
    lz::testing::runCapture({"xdotool", "mousemove", std::to_string(spot.x - 150), std::to_string(spot.y + 60)});
    EXPECT_TRUE(session.staysFalse(
        [&] {
          const Rect now = session.panelGeometry();
          return now.x != before.x || now.y != before.y;
        },
        800))
        << "the panel followed the pointer";
    // The next click on it is an ordinary one.
    session.click(spot);
    EXPECT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 500)) << "a click on the panel hid it";
  }
}

TEST_F(WindowManagerE2E, TheSettingsWindowLeavesThePanelsWindowAsItWas) {
  ASSERT_TRUE(session.start());
  const unsigned long before = session.mainWindowXid();
  ASSERT_NE(before, 0u);
  ASSERT_TRUE(session.clickControl("SettingsButton"));
  ASSERT_TRUE(session.waitWindow("SettingsWindow"));
  const auto settings = session.window("SettingsWindow");
  ASSERT_TRUE(settings);
  session.closeFromWindowManager(settings->xid);
  ASSERT_TRUE(session.waitNoWindow("SettingsWindow"));
  ASSERT_TRUE(session.waitPanelShown(true));
  EXPECT_EQ(session.mainWindowXid(), before) << "the panel's X window was made anew";
  EXPECT_TRUE(session.windowState(before).viewable);
}

TEST_F(WindowManagerE2E, AMoveWhileTheFirstStartUnpacksTheToolsIsSaved) {
  ASSERT_TRUE(session.launch());
  ASSERT_TRUE(session.waitFor(
      "the panel's window", [&] { return session.windowMapped(); }, kStartMs));
  const std::string xid = lz::testing::runCapture(
      {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(session.pid()), "--name", "岚舟文件工具箱"});
  // Moved from outside, as a window manager or a tiling script would, while the tools unpack.
  lz::testing::runCapture({"xdotool", "windowmove", xid.substr(0, xid.find('\n')), "300", "200"});
  ASSERT_TRUE(session.waitFor(
      "the start to end", [&] { return session.probe("ping").ok() && session.panelShown(); }, kStartMs));
  const auto saved = [&](const char* key) {
    std::ifstream in(session.runDir() / "config.ini", std::ios::binary);
    bool inSize = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') inSize = line == "[size]";
      if (inSize && line.starts_with(std::string(key) + "=")) return std::atoi(line.c_str() + std::strlen(key) + 1);
    }
    return -1;
  };
  // The frame is saved: under a window manager it lies a border's width beside the window.
  EXPECT_TRUE(
      session.waitFor("the new place in config.ini",
                      [&] { return std::abs(saved("left") - 300) <= 10 && std::abs(saved("top") - 200) <= 40; }))
      << "saved left=" << saved("left") << " top=" << saved("top");
}

}  // namespace
}  // namespace lz::e2e
