/*
 * Serves icons from maps the test fills and gives fixed coloured squares for the program's own
 * pictures. Every lookup by extension or by name goes through one shared find, and typeLookups
 * lets a test see how often typeIcon was asked.
 */
#pragma once

#include <map>
#include <string>

#include "platform/FileIcons.h"

namespace lz {

// Icons from maps the test fills; the program's own pictures are plain coloured squares.
class FakeFileIcons : public FileIcons {
 public:
  // std::less<> lets find take a string_view key without building a std::string.
  std::map<std::string, RgbaImage, std::less<>> typeIcons;   // by extension
  std::map<std::string, RgbaImage, std::less<>> namedIcons;  // by name or path
  std::optional<RgbaImage> program;
  // Counts only typeIcon calls; documentIcon reads the same map without counting.
  int typeLookups = 0;

  std::optional<RgbaImage> typeIcon(std::string_view extension) override {
    ++typeLookups;
    return find(typeIcons, extension);
  }
  std::optional<RgbaImage> documentIcon(std::string_view extension) override { return find(typeIcons, extension); }
  std::optional<RgbaImage> namedIcon(std::string_view name) override { return find(namedIcons, name); }
  std::optional<RgbaImage> programIcon() override { return program; }

  RgbaImage folderPicture() override { return RgbaImage(32, 32, argb(255, 240, 200, 60)); }
  RgbaImage programPicture() override { return RgbaImage(32, 32, argb(255, 60, 90, 200)); }
  RgbaImage documentPicture() override { return RgbaImage(32, 32, argb(255, 250, 250, 250)); }

 private:
  static std::optional<RgbaImage> find(const std::map<std::string, RgbaImage, std::less<>>& map, std::string_view key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace lz
