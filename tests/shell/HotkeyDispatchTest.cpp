#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "platform/VirtualKeys.h"
#include "platform/fake/FakeHotkeys.h"
#include "shell/HotkeyDispatch.h"

namespace lz {
namespace {

// The start-up order: the four volume keys, then the panel's own keys.
struct Registered {
  std::array<int, 4> volume{};
  MainHotkeyIds main;
};

Registered registerAll(FakeHotkeys& keys) {
  Registered r;
  const int arrows[] = {38, 40, 39, 37};
  for (int i = 0; i < 4; ++i) r.volume[i] = keys.registerHotkey(kModControl, arrows[i]);
  r.main.show = keys.registerHotkey(kModShift, 75);
  r.main.f1 = keys.registerHotkey(0, 112);
  r.main.f2 = keys.registerHotkey(0, 113);
  r.main.f3 = keys.registerHotkey(0, 114);
  r.main.f4 = keys.registerHotkey(0, 115);
  return r;
}

TEST(Hotkeys, IdentifiersCountFrom33001InRegistrationOrder) {
  FakeHotkeys keys;
  keys.heldElsewhere.insert({0, 113});  // F2 taken by another program
  const Registered r = registerAll(keys);
  EXPECT_EQ(r.volume[0], 33001);
  EXPECT_EQ(r.volume[3], 33004);
  EXPECT_EQ(r.main.show, 33005);
  EXPECT_EQ(r.main.f1, 33006);
  EXPECT_EQ(r.main.f2, 0);
  EXPECT_EQ(r.main.f3, 33008);
}

TEST(Hotkeys, DispatchOrderAndAutoHideRule) {
  FakeHotkeys keys;
  const Registered r = registerAll(keys);
  struct Case {
    int id;
    bool autoHide;
    bool visible;
    HotkeyAction expected;
  };
  const Case cases[] = {
      {r.main.show, true, false, HotkeyAction::ShowWindow},
      {r.main.show, false, false, HotkeyAction::ShowWindow},  // Shift+K works while pinned
      {r.main.f1, true, true, HotkeyAction::HideWindow},
      {r.main.f1, true, false, HotkeyAction::ShowWindow},
      {r.main.f1, false, true, HotkeyAction::None},  // pinned or a dialog open
      {r.main.f2, true, true, HotkeyAction::Screenshot},
      {r.main.f3, false, true, HotkeyAction::Ocr},
      {r.main.f4, true, true, HotkeyAction::Everything},
      {r.volume[0], true, true, HotkeyAction::None},
      {0, true, true, HotkeyAction::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hotkeyAction(c.id, r.main, c.autoHide, c.visible), c.expected) << c.id;
  }
}

TEST(Hotkeys, MainKeysAreGrabbedWhenTheyHaveSomethingToDoAndRegrabbedOnChange) {
  using Held = std::set<std::pair<int, int>>;
  struct Case {
    const char* what;
    bool toolKeysUsed;
    bool f1Off;
    Held expected;
  };
  const Case cases[] = {
      {"defaults with tools", true, false, {{kModShift, 75}, {0, 112}, {0, 113}, {0, 114}, {0, 115}}},
      {"without tools the tool keys stay free", false, false, {{kModShift, 75}, {0, 112}}},
      {"a switched-off key is not grabbed", true, true, {{kModShift, 75}, {0, 113}, {0, 114}, {0, 115}}},
  };
  for (const Case& c : cases) {
    FakeHotkeys keys;
    MainHotkeyIds ids;
    GlobalKeyTable table = defaultGlobalKeys();
    if (c.f1Off) table[static_cast<std::size_t>(GlobalKeyAction::ToggleWindow)] = {};
    EXPECT_TRUE(registerMainHotkeys(keys, ids, table, c.toolKeysUsed).empty()) << c.what;
    EXPECT_EQ(keys.held(), c.expected) << c.what;
    EXPECT_EQ(ids.show, kFirstHotkeyId) << c.what;
    EXPECT_EQ(ids.f1 == 0, c.f1Off) << c.what;
  }

  // A new choice gives the old keys back first; one another program holds is reported.
  FakeHotkeys keys;
  MainHotkeyIds ids;
  ASSERT_TRUE(registerMainHotkeys(keys, ids, defaultGlobalKeys(), true).empty());
  const MainHotkeyIds before = ids;
  GlobalKeyTable chosen = defaultGlobalKeys();
  chosen[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {kModControl | kModAlt, 'K'};
  keys.heldElsewhere.insert({0, 113});
  EXPECT_EQ(registerMainHotkeys(keys, ids, chosen, true), (std::vector<KeyChord>{{0, 113}}));
  EXPECT_EQ(keys.held(), (Held{{kModControl | kModAlt, 'K'}, {0, 112}, {0, 114}, {0, 115}}));
  EXPECT_EQ(ids.f2, 0);
  for (int old : {before.show, before.f1, before.f2, before.f3, before.f4})
    EXPECT_NE(std::find(keys.unregistered.begin(), keys.unregistered.end(), old), keys.unregistered.end());
}

TEST(Hotkeys, PressesDuringARunningActionAreDropped) {
  FakeHotkeys keys;
  const Registered r = registerAll(keys);
  std::vector<HotkeyAction> ran;
  HotkeyDispatcher* self = nullptr;
  HotkeyDispatcher dispatcher([&](HotkeyAction action) {
    ran.push_back(action);
    self->onHotkey(r.main.f2, true, true);  // arrives while the first still runs
  });
  self = &dispatcher;
  dispatcher.ids() = r.main;
  dispatcher.onHotkey(r.main.f4, true, true);
  dispatcher.onHotkey(r.main.f3, true, true);
  EXPECT_EQ(ran, (std::vector<HotkeyAction>{HotkeyAction::Everything, HotkeyAction::Ocr}));
}

TEST(Hotkeys, KeysThatEditTextAreKnown) {
  struct Case {
    int modifiers, key;
    bool editsText;
  };
  const Case cases[] = {
      {kModShift, 'K', true},    {0, 'K', true},        {kModControl, 37, true},
      {kModControl, 40, true},   {0, 112, false},       {kModShift, 112, false},
      {kModControl, 'K', false}, {kModAlt, 'K', false}, {kModShift | kModControl, 39, true},
  };
  for (const Case& c : cases) EXPECT_EQ(editsText(c.modifiers, c.key), c.editsText) << c.modifiers << "+" << c.key;
}

}  // namespace
}  // namespace lz
