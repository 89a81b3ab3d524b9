#pragma once

#include <string>
#include <string_view>

namespace lz {

// A path's bytes as a "file://" URI: every byte but letters, digits, "-._~" and "/" is
// percent-encoded as it is, so a name that is no UTF-8 (GBK from an old disk) reaches the
// desktop as the very bytes of the file. A relative path is taken as it stands.
std::string fileUriFromPath(std::string_view path);

// A file name's bytes as readable UTF-8 text: UTF-8 as it is, else GB18030 (the names of
// Chinese Windows disks and archives) when it decodes cleanly, else UTF-8 with U+FFFD for each
// bad byte. Only for showing: operations keep using the bytes.
std::string readableFileName(std::string_view bytes);

}  // namespace lz
