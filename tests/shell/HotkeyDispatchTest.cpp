#include <gtest/gtest.h>

#include "platform/VirtualKeys.h"
#include "platform/fake/FakeHotkeys.h"
#include "shell/HotkeyDispatch.h"

namespace lz {
namespace {

void registerAll(AppState& state, FakeHotkeys& keys) {
  for (int& id : state.volumeHotkeyIds) id = 0;
  const int arrows[] = {38, 40, 39, 37};
  for (int i = 0; i < 4; ++i) state.volumeHotkeyIds[i] = keys.registerHotkey(kModControl, arrows[i]);
  state.hotkeyShowId = keys.registerHotkey(kModShift, 75);
  state.hotkeyF1Id = keys.registerHotkey(0, 112);
  state.hotkeyF2Id = keys.registerHotkey(0, 113);
  state.hotkeyF3Id = keys.registerHotkey(0, 114);
  state.hotkeyF4Id = keys.registerHotkey(0, 115);
}

TEST(Hotkeys, IdentifiersCountFrom33001InRegistrationOrder) {
  FakeHotkeys keys;
  keys.heldElsewhere.insert({0, 113});  // F2 taken by another program
  AppState state;
  registerAll(state, keys);
  EXPECT_EQ(state.volumeHotkeyIds[0], 33001);
  EXPECT_EQ(state.volumeHotkeyIds[3], 33004);
  EXPECT_EQ(state.hotkeyShowId, 33005);
  EXPECT_EQ(state.hotkeyF1Id, 33006);
  EXPECT_EQ(state.hotkeyF2Id, 0);
  EXPECT_EQ(state.hotkeyF3Id, 33008);
}

TEST(Hotkeys, DispatchOrderAndAutoHideRule) {
  FakeHotkeys keys;
  AppState state;
  registerAll(state, keys);
  struct Case {
    int id;
    bool autoHide;
    bool visible;
    HotkeyAction expected;
  };
  const Case cases[] = {
      {state.hotkeyShowId, true, false, HotkeyAction::ShowWindow},
      {state.hotkeyShowId, false, false, HotkeyAction::ShowWindow},  // Shift+K works while pinned
      {state.hotkeyF1Id, true, true, HotkeyAction::HideWindow},
      {state.hotkeyF1Id, true, false, HotkeyAction::ShowWindow},
      {state.hotkeyF1Id, false, true, HotkeyAction::None},  // pinned or a dialog open
      {state.hotkeyF2Id, true, true, HotkeyAction::Screenshot},
      {state.hotkeyF3Id, false, true, HotkeyAction::Ocr},
      {state.hotkeyF4Id, true, true, HotkeyAction::Everything},
      {state.volumeHotkeyIds[0], true, true, HotkeyAction::None},
      {0, true, true, HotkeyAction::None},
  };
  for (const Case& c : cases) {
    state.autoHide.setPinned(!c.autoHide);
    EXPECT_EQ(hotkeyAction(c.id, state, c.visible), c.expected) << c.id;
  }
}

TEST(Hotkeys, PressesDuringARunningActionAreDropped) {
  FakeHotkeys keys;
  AppState state;
  registerAll(state, keys);
  std::vector<HotkeyAction> ran;
  HotkeyDispatcher* self = nullptr;
  HotkeyDispatcher dispatcher([&](HotkeyAction action) {
    ran.push_back(action);
    self->onHotkey(state.hotkeyF2Id, state, true);  // arrives while the first still runs
  });
  self = &dispatcher;
  dispatcher.onHotkey(state.hotkeyF4Id, state, true);
  dispatcher.onHotkey(state.hotkeyF3Id, state, true);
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
