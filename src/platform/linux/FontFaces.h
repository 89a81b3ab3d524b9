#pragma once

namespace lz {

// Keeps the bold face of the interface font from loading: the program draws no bold text of
// its own, yet Qt measures header sections in bold, which opened the second CJK face (a large
// font collection) at every start. Bold text, should any appear, is emboldened from the
// regular face. Call before anything asks for a font, while fontconfig is not yet set up; the
// QApplication constructor asks for none, so this may run beside it on another thread.
void useRegularInterfaceFaceOnly();

}  // namespace lz
