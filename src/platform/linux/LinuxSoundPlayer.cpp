#include "platform/linux/LinuxSoundPlayer.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/linux/SoundModule.h"

#ifndef LZ_SOUND_MODULE_NAME
#define LZ_SOUND_MODULE_NAME "lanzhou-toolbox-sound.so"
#endif
#ifndef LZ_SOUND_MODULE_BUILD_PATH
#define LZ_SOUND_MODULE_BUILD_PATH ""
#endif

namespace lz {

LinuxSoundPlayer::LinuxSoundPlayer() = default;

// The module stays loaded for the rest of the run: Qt keeps objects of its libraries.
LinuxSoundPlayer::~LinuxSoundPlayer() = default;

std::string LinuxSoundPlayer::moduleBesideExecutable() {
  return (QCoreApplication::applicationDirPath() + QStringLiteral("/") + QStringLiteral(LZ_SOUND_MODULE_NAME))
      .toStdString();
}

std::string LinuxSoundPlayer::moduleInBuildTree() {
  return LZ_SOUND_MODULE_BUILD_PATH;
}

bool LinuxSoundPlayer::loadModule() {
  if (m_loadTried) return m_output != nullptr;
  m_loadTried = true;
  for (const std::string& path : {moduleBesideExecutable(), moduleInBuildTree()}) {
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) continue;
    auto create = reinterpret_cast<LzCreateSoundOutput>(dlsym(module, kLzCreateSoundOutputSymbol));
    if (create) m_output.reset(create());
    if (m_output) return true;
    dlclose(module);
  }
  return false;
}

void LinuxSoundPlayer::playOnce(const std::string& file) {
  QFileInfo info(QString::fromStdString(file));
  if (!info.isFile() || !loadModule()) return;
  m_output->playOnce(info.absoluteFilePath().toStdString());
}

void LinuxSoundPlayer::stop() {
  if (m_output) m_output->stop();
}

}  // namespace lz
