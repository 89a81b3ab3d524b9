#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lz {

// The machine's IPv4 addresses in dotted decimal, in interface order, loopback left out,
// at most `limit` of them.
std::vector<std::string> localIpv4Addresses(std::size_t limit = 10);

}  // namespace lz
