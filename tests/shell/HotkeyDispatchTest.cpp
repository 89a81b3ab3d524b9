/*
 * Tests the hotkey layer against FakeHotkeys, which hands out identifiers and records the chords
 * grabbed, released and held by other programs. registerAll repeats the start-up order so that
 * identifier numbering can be checked. The other tests cover how an identifier, the auto-hide flag
 * and visibility choose an action, grabbing and regrabbing from a key table, dropping presses
 * while an action runs, which chords count as typing or editing text, probing for chords held
 * elsewhere without giving ours back, and the hint and report texts built only from keys in force.
 */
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

// Shared modifier mask for chords that use Control and Alt together.
constexpr int kCtrlAlt = kModControl | kModAlt;

// The start-up order: the four volume keys, then the panel's own keys.
struct Registered {
  // Identifiers of the four volume chords, in the order they were registered.
  std::array<int, 4> volume{};
  MainHotkeyIds main;
};

// The order of calls here sets the identifiers, since each registration takes the next number;
// moving a call shifts every expected identifier that follows it.
Registered registerAll(FakeHotkeys& keys) {
  Registered r;
  const int keysBesideArrows[] = {33, 34, 36, 35};
  for (int i = 0; i < 4; ++i) r.volume[i] = keys.registerHotkey(kModControl | kModAlt, keysBesideArrows[i]);
  r.main.show = keys.registerHotkey(kModControl | kModAlt, 'K');
  r.main.f1 = keys.registerHotkey(0, 112);
  r.main.f2 = keys.registerHotkey(0, 113);
  r.main.f3 = keys.registerHotkey(0, 114);
  r.main.f4 = keys.registerHotkey(0, 115);
  return r;
}

TEST(Hotkeys, IdentifiersCountFrom33001InRegistrationOrder) {
  FakeHotkeys keys;
  // Marked as held elsewhere before registration, so this chord's registration fails and returns
  // 0.
  keys.heldElsewhere.insert({0, 113});  // F2 taken by another program
  const Registered r = registerAll(keys);
  // A refused registration still uses up its number: f2 gets 0, yet f3 is 33008 rather than 33007.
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
  // The show chord shows the window whether or not auto-hide is on; f1 toggles visibility only
  // while auto-hide is on; the tool chords run their tool with auto-hide on or off; a volume
  // identifier and 0 give no action.
  const Case cases[] = {
      {r.main.show, true, false, HotkeyAction::ShowWindow},
      {r.main.show, false, false, HotkeyAction::ShowWindow},  // the show key works while pinned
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
      {"defaults with tools", true, false, {{kCtrlAlt, 'K'}, {0, 112}, {0, 113}, {0, 114}, {0, 115}}},
      {"without tools the tool keys stay free", false, false, {{kCtrlAlt, 'K'}, {0, 112}}},
      {"a switched-off key is not grabbed", true, true, {{kCtrlAlt, 'K'}, {0, 113}, {0, 114}, {0, 115}}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fake, so held() lists only the chords this call grabbed.
    FakeHotkeys keys;
    MainHotkeyIds ids;
    GlobalKeyTable table = defaultGlobalKeys();
    // An empty chord switches the action off, so nothing is grabbed for it and ids.f1 stays 0.
    if (c.f1Off) table[static_cast<std::size_t>(GlobalKeyAction::ToggleWindow)] = {};
    // An empty returned list means no chord was refused.
    EXPECT_TRUE(registerMainHotkeys(keys, ids, table, c.toolKeysUsed).empty()) << c.what;
    EXPECT_EQ(keys.held(), c.expected) << c.what;
    // show is the first chord registerMainHotkeys grabs, so on a fresh fake it takes the first
    // identifier.
    EXPECT_EQ(ids.show, kFirstHotkeyId) << c.what;
    EXPECT_EQ(ids.f1 == 0, c.f1Off) << c.what;
  }

  // A new choice gives the old keys back first; one another program holds is reported.
  FakeHotkeys keys;
  MainHotkeyIds ids;
  ASSERT_TRUE(registerMainHotkeys(keys, ids, defaultGlobalKeys(), true).empty());
  const MainHotkeyIds before = ids;
  GlobalKeyTable chosen = defaultGlobalKeys();
  chosen[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {kModSuper, 'K'};
  keys.heldElsewhere.insert({0, 113});
  // The call gives back all five old identifiers and grabs the new table; the chord held elsewhere
  // comes back in the refusal list and its identifier is set to 0, while the other four are
  // grabbed.
  EXPECT_EQ(registerMainHotkeys(keys, ids, chosen, true), (std::vector<KeyChord>{{0, 113}}));
  EXPECT_EQ(keys.held(), (Held{{kModSuper, 'K'}, {0, 112}, {0, 114}, {0, 115}}));
  EXPECT_EQ(ids.f2, 0);
  for (int old : {before.show, before.f1, before.f2, before.f3, before.f4})
    EXPECT_NE(std::find(keys.unregistered.begin(), keys.unregistered.end(), old), keys.unregistered.end());
}

TEST(Hotkeys, PressesDuringARunningActionAreDropped) {
  FakeHotkeys keys;
  const Registered r = registerAll(keys);
  std::vector<HotkeyAction> ran;
  HotkeyDispatcher* self = nullptr;
  // The callback re-enters onHotkey through self, which has to be set before the first press; each
  // nested f2 press arrives while an action is still running and is dropped, so ran holds only the
  // f4 and f3 actions, once each.
  HotkeyDispatcher dispatcher([&](HotkeyAction action) {
    ran.push_back(action);
    self->onHotkey(r.main.f2, true, true);  // arrives while the first still runs
  });
  self = &dispatcher;
  // ids() gives a reference, so the dispatcher matches presses against the identifiers registerAll
  // obtained.
  dispatcher.ids() = r.main;
  dispatcher.onHotkey(r.main.f4, true, true);
  dispatcher.onHotkey(r.main.f3, true, true);
  EXPECT_EQ(ran, (std::vector<HotkeyAction>{HotkeyAction::Everything, HotkeyAction::Ocr}));
}

// The one rule every program of ours asks before it grabs a chord.
TEST(Hotkeys, ChordsThatTypeOrEditTextAreKnown) {
  constexpr int kShift = kModShift, kCtrl = kModControl, kAlt = kModAlt, kSuper = kModSuper;
  struct Case {
    int modifiers, key;
    bool editsText;
  };
  // Modifier bits combine with OR, so kCtrl | kShift is a single mask tested as one chord.
  const Case cases[] = {
      // characters alone or with Shift: letters, digits, space, punctuation, keypad
      {0, 'K', true},
      {kShift, 'K', true},
      {kShift, '1', true},
      {0, 32, true},
      {kShift, 190, true},
      {0, 222, true},
      {0, 96, true},
      {kShift, 226, true},
      // editing and caret keys alone or with Shift
      {0, 13, true},
      {0, 8, true},
      {kShift, 46, true},
      {kShift, 45, true},
      {0, 37, true},
      {kShift, 36, true},
      {kShift, 33, true},
      // Ctrl (and Ctrl+Shift) with letters and caret or editing keys
      {kCtrl, 'K', true},
      {kCtrl | kShift, 'V', true},
      {kCtrl, 37, true},
      {kCtrl | kShift, 39, true},
      {kCtrl, 35, true},
      {kCtrl, 8, true},
      {kCtrl, 46, true},
      // Alt with characters: word edits in terminals and editors
      {kAlt, 'B', true},
      {kAlt | kShift, 190, true},
      {kAlt, 8, true},
      // chords that type nothing
      {0, 112, false},
      {kShift, 112, false},
      {0, 135, false},
      {kCtrl, 33, false},
      {kCtrl, '5', false},
      {kAlt, 37, false},
      {kCtrl | kAlt, 'K', false},
      {kCtrl | kAlt, 33, false},
      {kCtrl | kAlt, 36, false},
      {kSuper, 'K', false},
      {kSuper | kShift, 37, false},
      {0, 19, false},
  };
  // The message prints the modifier mask and the key so a failing case can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(editsText(c.modifiers, c.key), c.editsText) << c.modifiers << "+" << c.key;
}

// A new choice is tried before anything of ours is given back: keys we hold count as free,
// others are grabbed for a moment and returned; the held ones stay held either way.
TEST(Hotkeys, KeysHeldElsewhereAreFoundWithoutReleasingOurs) {
  FakeHotkeys keys;
  const Registered r = registerAll(keys);
  // Snapshot of the grabs before probing, compared afterwards to show that every temporary grab
  // was given back.
  const auto heldBefore = keys.held();
  keys.heldElsewhere.insert({kCtrlAlt, 'J'});
  const std::vector<KeyChord> ours = {{kCtrlAlt, 'K'}, {0, 112}, {0, 113}};
  // The two chords found in ours count as free without a probe, the empty chord and the briefly
  // grabbed Super chord do not appear, and only the chord the fake reports as held elsewhere is
  // returned.
  const std::vector<KeyChord> wanted = {{0, 113}, {kCtrlAlt, 'J'}, {kModSuper, 'K'}, {}, {0, 112}};
  EXPECT_EQ(keysHeldElsewhere(keys, wanted, ours), (std::vector<KeyChord>{{kCtrlAlt, 'J'}}));
  EXPECT_EQ(keys.held(), heldBefore);
  // None of our three identifiers was released during the probe.
  for (int id : {r.main.show, r.main.f1, r.main.f2})
    EXPECT_EQ(std::count(keys.unregistered.begin(), keys.unregistered.end(), id), 0);
}

TEST(Hotkeys, HintsNameTheKeysInForceOnly) {
  GlobalKeyTable keys = defaultGlobalKeys();
  // A nonzero identifier marks a key as in force, and 0 marks one that was refused.
  MainHotkeyIds ids{1, 2, 3, 4, 5};
  KeyHints hints = keyHints(keys, ids);
  EXPECT_EQ(hints.headerLine, "鼠标中键或F1～快速显示  F2～打开截图  F3～打开识字  F4～打开搜索");
  EXPECT_EQ(hints.screenshotTip, "启动截图功能(离线版)-快捷键F2");
  EXPECT_EQ(hints.everythingTip, "启动搜索功能(Everything)-快捷键F4");

  // Swapping the Screenshot and Ocr chords, clearing ToggleWindow and zeroing f1 and f4 removes
  // the F1 mention and the F4 part from the header line and drops the key suffix from the
  // Everything tooltip, while the swapped keys are named as F3 and F2.
  keys[static_cast<std::size_t>(GlobalKeyAction::Screenshot)] = {0, 114};
  keys[static_cast<std::size_t>(GlobalKeyAction::Ocr)] = {0, 113};
  keys[static_cast<std::size_t>(GlobalKeyAction::ToggleWindow)] = {};
  ids.f1 = 0;
  ids.f4 = 0;  // held by another program
  hints = keyHints(keys, ids);
  EXPECT_EQ(hints.headerLine, "鼠标中键～快速显示  F3～打开截图  F2～打开识字");
  EXPECT_EQ(hints.ocrTip, "启动截图识字功能(OCR)-快捷键F2");
  EXPECT_EQ(hints.everythingTip, "启动搜索功能(Everything)");
}

TEST(Hotkeys, TheStartReportSaysHowThePanelIsReachedWithoutAShowKey) {
  // An empty report means nothing to say. Refused key names are joined with the enumeration comma.
  // When the third argument is false the report adds how to bring up the panel with the middle
  // mouse button, and a true fourth argument adds the tray icon to that. A lone first-argument
  // text is returned unchanged.
  EXPECT_EQ(startKeysReport({}, {}, true, false), "");
  EXPECT_EQ(startKeysReport({}, {"F2"}, true, false),
            "以下快捷键已被其它程序占用，暂时无法使用：F2\n可以在“系统设置”→“快捷键…”里换成别的组合键。");
  const std::string none = startKeysReport({}, {"Ctrl+Alt+K", "F1"}, false, false);
  EXPECT_NE(none.find("Ctrl+Alt+K、F1"), std::string::npos) << none;
  EXPECT_NE(none.find("请用鼠标中键显示主界面"), std::string::npos) << none;
  EXPECT_NE(startKeysReport({}, {"Ctrl+Alt+K"}, false, true).find("鼠标中键或托盘图标"), std::string::npos);
  EXPECT_EQ(startKeysReport({"Shift+K（显示主界面）…"}, {}, true, false), "Shift+K（显示主界面）…");
}

}  // namespace
}  // namespace lz
