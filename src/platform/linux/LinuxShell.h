#pragma once

#include <QMimeDatabase>
#include <filesystem>

#include "platform/Shell.h"

namespace lz {

class Processes;

class LinuxShell final : public Shell {
 public:
  explicit LinuxShell(Processes& processes) : m_processes(processes) {}
  bool open(const std::string& pathOrUrl) override;
  std::string contentType(const std::string& path) override;

 private:
  // Starts a desktop entry by its Exec line (field codes left out, no shell) or opens its URL.
  bool startDesktopEntry(const std::filesystem::path& file);

  Processes& m_processes;
  QMimeDatabase m_mimes;
};

}  // namespace lz
