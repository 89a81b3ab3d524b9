#pragma once

namespace lz {

class Ui;
class Clock;
class Processes;
class Shell;
class SoundPlayer;
class SystemInfo;
class FileIcons;
class Clipboard;
class Mixer;

// Every service the logic reaches outside its own files. Built once in main (or by a test
// from fakes, setting only what it uses) and handed down by reference.
struct Platform {
  Ui* ui = nullptr;
  Clock* clock = nullptr;
  Processes* processes = nullptr;
  Shell* shell = nullptr;
  SoundPlayer* soundPlayer = nullptr;
  SystemInfo* systemInfo = nullptr;
  FileIcons* fileIcons = nullptr;
  Clipboard* clipboard = nullptr;
  Mixer* mixer = nullptr;
};

}  // namespace lz
