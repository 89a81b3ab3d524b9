#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/LinuxMixer.h"

namespace lz {
namespace {

// Runs `body` with standard error sent to a file and returns what was written there.
template <typename Body>
std::string capturedStderr(Body body) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

TEST(LinuxMixer, AMissingDeviceLeavesItUnattachedAndQuiet) {
  const std::string errors = capturedStderr([] {
    LinuxMixer mixer("hw:97", "Master");
    EXPECT_FALSE(mixer.attached());
    EXPECT_EQ(mixer.maximum(), 0);
    mixer.setLevels({10, 10});
    mixer.setMuted(true);
    EXPECT_EQ(mixer.levels(), ChannelLevels{});
    EXPECT_FALSE(mixer.muted());
  });
  EXPECT_EQ(errors, "");
}

TEST(LinuxMixer, TheDefaultDeviceReadsWithinItsRangeWhenThereIsOne) {
  LinuxMixer mixer;
  if (!mixer.attached()) GTEST_SKIP() << "no sound device";
  const ChannelLevels levels = mixer.levels();
  EXPECT_GT(mixer.maximum(), 0);
  EXPECT_GE(levels.left, 0);
  EXPECT_LE(levels.right, mixer.maximum());
}

// The panel opens the device once its event loop runs, and learns of it by the handler.
TEST(LinuxMixer, OpenedOnTheEventLoopItReportsTheDeviceThroughTheHandler) {
  const bool deviceHere = LinuxMixer().attached();
  std::vector<bool> reported;
  const std::string errors = capturedStderr([&] {
    LinuxMixer mixer("default", "Master", LinuxMixer::Attach::OnEventLoop);
    mixer.setAttachmentHandler([&](bool attached) { reported.push_back(attached); });
    EXPECT_FALSE(mixer.attached());
    QCoreApplication::processEvents();
    EXPECT_EQ(mixer.attached(), deviceHere);
  });
  EXPECT_EQ(reported, deviceHere ? std::vector<bool>{true} : std::vector<bool>{});
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace lz

// The mixer needs an event loop for its change events, not a display.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
