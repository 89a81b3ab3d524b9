#pragma once

#include <string>
#include <string_view>

namespace lz {

class SettingsStore;

// The version feed's address chosen when the program was built (-DLZ_FEED_URL=https://...);
// empty in a build without one, which then checks for no updates.
std::string builtInFeedUrl();

// True for an address config.ini may name as the feed ([gengxin] feed=): an https address,
// or plain http to 127.0.0.1 only (a feed served on this machine for testing). Anything else
// is passed over, so a changed config.ini cannot make the program fetch code in the clear.
bool isAcceptedFeedOverride(std::string_view address);

// The feed to read: [gengxin] feed= of config.ini when it is accepted, else `builtIn`.
// Empty when neither gives one.
std::string feedUrlFor(SettingsStore& settings, const std::string& builtIn);

}  // namespace lz
