#pragma once

#include "platform/Clipboard.h"

namespace lz {

// Holds the formats in memory; `available` false plays a clipboard that cannot be opened.
class FakeClipboard : public Clipboard {
 public:
  std::map<std::string, std::string> formats;
  bool available = true;

  bool setFormats(const std::map<std::string, std::string>& newFormats) override {
    if (!available) return false;
    formats = newFormats;
    return true;
  }
  std::optional<std::string> format(const std::string& mimeType) override {
    auto it = formats.find(mimeType);
    if (!available || it == formats.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace lz
