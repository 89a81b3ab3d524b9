#pragma once

#include <map>
#include <optional>
#include <string>

namespace lz {

// The desktop clipboard as a set of MIME formats, each holding plain bytes.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Replaces the whole contents with these formats (MIME type to bytes); false when the
  // clipboard did not take them.
  virtual bool setFormats(const std::map<std::string, std::string>& formats) = 0;
  // The bytes of one format; nullopt when the clipboard does not offer it.
  virtual std::optional<std::string> format(const std::string& mimeType) = 0;
};

}  // namespace lz
