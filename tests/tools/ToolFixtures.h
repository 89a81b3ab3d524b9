#pragma once

#include <map>
#include <string>
#include <vector>

#include "../net/LocalServer.h"
#include "ZipBuilder.h"
#include "tools/ToolDeployment.h"

namespace lz::test {

// Stand-ins for the five carried archives: small files under the names the deployment tests
// for, a settings file with other values than the panel writes, and a help file whose name is
// stored in GB18030.
class StandInArchives {
 public:
  explicit StandInArchives(const std::filesystem::path& workDir) {
    const ZipBuilder::Options program{true, false, 0755};
    const std::string help = "\xCA\xB9\xD3\xC3\xCB\xB5\xC3\xF7.txt";  // 使用说明.txt in GB18030
    build(workDir, "doziz.zip", [&](ZipBuilder& zip) {
      zip.add("doziz.exe", "#!/bin/sh\nexit 0\n", program)
          .add("config.ini", "[Hotkey]\r\nsnip=1\r\npaste=2\r\n")
          .add(help, "help");
    });
    build(workDir, "resizer.zip",
          [&](ZipBuilder& zip) { zip.add("resizer.exe", "r", program).add("resizer-cli", "c", program); });
    build(workDir, "Tabvelo.zip", [&](ZipBuilder& zip) { zip.add("Tabvelo.exe", "t", program); });
    build(workDir, "dedud.zip", [&](ZipBuilder& zip) {
      zip.add("dedud.exe", "d", program).add("Data/config.ini", "[快捷键]\r\n文字识别=F9\r\n");
    });
    build(workDir, "Everything.zip", [&](ZipBuilder& zip) { zip.add("Everything.exe", "e", program); });
  }

  // The source the deployment reads; `corrupt` names archives served damaged, `missing` ones
  // this build does not carry.
  ArchiveSource source(std::vector<std::string> missing = {}, std::vector<std::string> corrupt = {}) {
    return [this, missing, corrupt](std::string_view name) -> std::optional<std::span<const std::uint8_t>> {
      for (const auto& m : missing)
        if (m == name) return std::nullopt;
      auto it = m_bytes.find(std::string(name));
      if (it == m_bytes.end()) return std::nullopt;
      for (const auto& c : corrupt)
        if (c == name) return std::span<const std::uint8_t>(m_damaged);
      return std::span<const std::uint8_t>(it->second);
    };
  }

 private:
  template <typename F>
  void build(const std::filesystem::path& dir, const std::string& name, F fill) {
    const auto path = dir / name;
    {
      ZipBuilder zip(path);
      fill(zip);
    }
    const std::string bytes = readFile(path);
    m_bytes[name] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    std::filesystem::remove(path);
  }

  std::map<std::string, std::vector<std::uint8_t>> m_bytes;
  std::vector<std::uint8_t> m_damaged = std::vector<std::uint8_t>(64, 0x50);
};

}  // namespace lz::test
