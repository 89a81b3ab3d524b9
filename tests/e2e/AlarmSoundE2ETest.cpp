// The memo alarm and the volume keys on a desktop with a sound server: a private PulseAudio
// with a null sink (no sound card is needed), reached through ALSA as on a real desktop, and
// no GStreamer plugins. The alarm box comes up and the panel keeps answering, with a server
// and without a working one, and the volume balloon shows for the panel's own changes.
//
// The time of day the program sees comes from a clock file (LZ_TEST_CLOCK_FILE).
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "e2e/DesktopSession.h"
#include "e2e/PanelSteps.h"
#include "memo/MemoRecord.h"
#include "platform/SqliteRecordTable.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

constexpr const char* kAlarmMessage = "闹铃响了！点击确定关闭";

// A sine tone, 16-bit mono RIFF/WAVE, long enough to be heard at the server while the box is up.
void writeTone(const fs::path& file, int seconds) {
  constexpr int kRate = 8000;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(seconds * kRate * 2);
  std::ofstream out(file, std::ios::binary);
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  out << "RIFF";
  put(36 + dataBytes, 4);
  out << "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  out << "data";
  put(dataBytes, 4);
  for (int i = 0; i < seconds * kRate; ++i)
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / kRate))), 2);
}

class AlarmSoundE2E : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    clockFile = session.root() / "clock";
    session.setEnvironment("LZ_TEST_CLOCK_FILE", clockFile.string());
    // No media framework plugins: the tone must not depend on them.
    session.createFolder("no-gstreamer-plugins");
    session.setEnvironment("GST_PLUGIN_SYSTEM_PATH_1_0", (session.root() / "no-gstreamer-plugins").string());
    session.setEnvironment("GST_PLUGIN_PATH_1_0", (session.root() / "no-gstreamer-plugins").string());
    pulseSocket = session.root() / "pulse" / "native";
    session.setEnvironment("PULSE_SERVER", "unix:" + pulseSocket.string());
  }
  void TearDown() override {
    SessionTest::TearDown();
    if (pulse.pid > 0) lz::testing::killProgram(pulse);
  }

  // The private sound server, on its own socket in the session's folder.
  ::testing::AssertionResult startPulseAudio() {
    const std::string binary = lz::testing::runCapture({"sh", "-c", "command -v pulseaudio"});
    if (binary.empty()) return ::testing::AssertionFailure() << "pulseaudio is not installed (scripts/deps.sh)";
    const fs::path home = session.createFolder("pulse-home");
    const fs::path runtime = session.createFolder("pulse");
    fs::permissions(runtime, fs::perms::owner_all);
    pulse = lz::testing::spawnProgram(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr", "-L",
         "module-null-sink sink_name=lz_null", "-L",
         "module-native-protocol-unix auth-anonymous=1 socket=" + pulseSocket.string()},
        {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
         "XDG_CONFIG_HOME=" + (home / ".config").string(), "PULSE_RUNTIME_PATH=" + runtime.string()});
    if (!lz::testing::waitUntil([&] { return pactl({"info"}).find("lz_null") != std::string::npos; }, kWaitMs))
      return ::testing::AssertionFailure() << "the private PulseAudio did not come up";
    return ::testing::AssertionSuccess();
  }
  std::string pactl(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"env", "PULSE_SERVER=unix:" + pulseSocket.string(), "pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return lz::testing::runCapture(argv);
  }
  // Streams the server is playing.
  bool playing() { return !pactl({"list", "short", "sink-inputs"}).empty(); }

  void setClock(const std::string& moment) { setProgramClock(clockFile, moment); }
  void seedMemos(const std::vector<MemoAlarm>& alarms) {
    session.createFolder("run/file");
    auto table = SqliteRecordTable::open(session.runDir() / "file" / "db.edb", memoTableLayout());
    ASSERT_TRUE(table);
    for (const MemoAlarm& alarm : alarms) {
      MemoRecord memo;
      memo.title = "ring";
      memo.savedAt = {2026, 3, 1, 9, 0, 0};
      memo.alarmArmed = true;
      memo.alarm = alarm;
      ASSERT_TRUE(saveMemo(*table, 0, memo));
    }
  }
  // A ring tone of our own (the settings' "not the built-in tone" choice).
  void useLongTone() {
    const fs::path tone = session.createFolder("tones") / "long.wav";
    writeTone(tone, 20);
    session.writeConfig("[sans]\r\nsans=false\r\n[clock]\r\nclock=" + tone.string() + "\r\n");
  }
  std::vector<WindowInfo> alarmBoxes() { return boxesWithText(session, kAlarmMessage); }
  ::testing::AssertionResult headerShows(const std::string& clock) {
    return session.waitFor("the header clock to show " + clock,
                           [&] { return session.text("HeaderLabel").find(clock) != std::string::npos; });
  }

  fs::path clockFile;
  fs::path pulseSocket;
  lz::testing::Spawned pulse;
};

TEST_F(AlarmSoundE2E, TheBoxComesUpWithTheToneAtTheServerAndThePanelKeepsAnswering) {
  ASSERT_TRUE(startPulseAudio());
  seedMemos({{3, 5, 14, 30}});
  useLongTone();
  setClock("2026-03-05 14:29:58");
  ASSERT_TRUE(session.start());

  ASSERT_TRUE(session.waitMessageBox(kAlarmMessage));
  ASSERT_TRUE(session.waitFor("the tone to play at the sound server", [&] { return playing(); }));
  // The event loop runs on under the box: the clock turns to the next minute.
  setClock("2026-03-05 14:31:58");
  ASSERT_TRUE(headerShows("14时32分"));

  const auto box = alarmBoxes();
  ASSERT_EQ(box.size(), 1u);
  ASSERT_TRUE(session.clickButton("确定", box.front().xid));
  ASSERT_TRUE(session.waitNoMessageBox(kAlarmMessage));
  EXPECT_TRUE(session.waitFor("the tone to stop with the box", [&] { return !playing(); }));
  EXPECT_TRUE(session.running()) << session.endState();
}

// A sound server that is gone leaves the tone without a sink: the box still comes up at once,
// in silence, and so does the next memo's.
TEST_F(AlarmSoundE2E, WithoutAWorkingSinkTheAlarmRingsInSilence) {
  seedMemos({{3, 5, 14, 30}, {3, 5, 14, 31}});
  useLongTone();
  setClock("2026-03-05 14:29:58");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitMessageBox(kAlarmMessage));
  setClock("2026-03-05 14:30:58");
  ASSERT_TRUE(headerShows("14时31分"));
  ASSERT_TRUE(session.waitFor("a second alarm box", [&] { return alarmBoxes().size() == 2; }));
  for (int left = 2; left > 0; --left) {
    const auto boxes = alarmBoxes();
    const auto newest = std::max_element(boxes.begin(), boxes.end(),
                                         [](const WindowInfo& a, const WindowInfo& b) { return a.xid < b.xid; });
    ASSERT_TRUE(session.clickButton("确定", newest->xid));
    ASSERT_TRUE(session.waitFor("one alarm box fewer", [&] { return alarmBoxes().size() == std::size_t(left - 1); }));
  }
  EXPECT_TRUE(session.running()) << session.endState();
}

// The panel's own volume steps raise the balloon, though PulseAudio's mixer does not tell the
// client that made a change.
TEST_F(AlarmSoundE2E, TheVolumeBalloonShowsForThePanelsOwnSteps) {
  ASSERT_TRUE(startPulseAudio());
  ASSERT_TRUE(lz::testing::waitUntil([&] { return pactl({"set-sink-volume", "lz_null", "50%"}).empty(); }, kWaitMs));
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitFor("the mixer to attach", [&] {
    return pactl({"list", "short", "clients"}).find("lanzhou") != std::string::npos;
  }));
  session.key("ctrl+alt+Next");  // the volume-down key, Ctrl+Alt+PgDown
  ASSERT_TRUE(
      session.waitFor("the balloon with the new volume", [&] { return !session.find("当前音量：49%").empty(); }));
  EXPECT_NE(pactl({"get-sink-volume", "lz_null"}).find("49%"), std::string::npos) << "the step did not reach the sink";
  session.key("ctrl+alt+Prior");  // Ctrl+Alt+PgUp
  ASSERT_TRUE(
      session.waitFor("the balloon after the step back", [&] { return !session.find("当前音量：50%").empty(); }));
}

}  // namespace
}  // namespace lz::e2e
