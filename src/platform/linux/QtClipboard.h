#pragma once

#include "platform/Clipboard.h"

namespace lz {

// The system clipboard through Qt (the X11 CLIPBOARD selection).
class QtClipboard final : public Clipboard {
 public:
  bool setFormats(const std::map<std::string, std::string>& formats) override;
  std::optional<std::string> format(const std::string& mimeType) override;
};

}  // namespace lz
