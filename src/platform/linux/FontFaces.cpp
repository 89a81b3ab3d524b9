#include "platform/linux/FontFaces.h"

#include <fontconfig/fontconfig.h>

namespace lz {
namespace {

// The family set in main(); only its heavier faces are left out of the font list.
constexpr const char* kRule = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <pattern>
        <patelt name="family"><string>Noto Sans CJK SC</string></patelt>
        <patelt name="weight"><const>bold</const></patelt>
      </pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

}  // namespace

void useRegularInterfaceFaceOnly() {
  FcConfig* config = FcInitLoadConfig();
  if (!config) return;
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRule), FcFalse) &&
      FcConfigBuildFonts(config))
    FcConfigSetCurrent(config);
  // The current configuration holds its own reference.
  FcConfigDestroy(config);
}

}  // namespace lz
