/*
 * Picks the version feed's address: the one compiled in, or a config.ini override that is read,
 * trimmed and checked again on every call, and used only when it is https or plain http to
 * 127.0.0.1.
 */
#include "net/FeedAddress.h"

#include "net/SettingsStore.h"
#include "net/TextOperations.h"

// Set by the build (src/net/sources.cmake) for this file only, so changing the address
// rebuilds nothing else.
#ifndef LZ_FEED_URL
#define LZ_FEED_URL ""
#endif

namespace lz {

std::string builtInFeedUrl() {
  return LZ_FEED_URL;
}

bool isAcceptedFeedOverride(std::string_view address) {
  const std::string lower = asciiLower(address);
  if (lower.find_first_of(" \t\r\n\"\\") != std::string::npos) return false;
  if (lower.starts_with("https://")) return lower.size() > 8 && lower[8] != '/';
  constexpr std::string_view kLocal = "http://127.0.0.1";
  if (!lower.starts_with(kLocal)) return false;
  const std::string_view rest = std::string_view(lower).substr(kLocal.size());
  return rest.empty() || rest.front() == ':' || rest.front() == '/';
}

std::string feedUrlFor(SettingsStore& settings, const std::string& builtIn) {
  const std::string configured(trimBlanks(settings.read("gengxin", "feed")));
  return isAcceptedFeedOverride(configured) ? configured : builtIn;
}

}  // namespace lz
