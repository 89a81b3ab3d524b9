/*
 * Turns raw path bytes into a file URI by percent-encoding each byte outside letters, digits,
 * "-._~" and "/", and turns name bytes into showable UTF-8 by trying UTF-8, then GB18030, then
 * per-sequence decoding.
 */
#include "platform/FileUri.h"

#include "platform/TextCodec.h"

namespace lz {

std::string fileUriFromPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size() * 3);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      // High nibble, then low nibble, in upper-case hex: a space gives %20, byte 0xC4 gives %C4.
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::string readableFileName(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string decoded = gb18030ToUtf8(bytes);
  if (decoded.find("\xEF\xBF\xBD") == std::string::npos) return decoded;
  decoded.clear();
  for (std::size_t pos = 0; pos < bytes.size();) appendUtf8(decoded, decodeUtf8(bytes, pos));
  return decoded;
}

}  // namespace lz
