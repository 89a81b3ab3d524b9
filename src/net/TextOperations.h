#pragma once

#include <string>
#include <string_view>

#include "platform/TextTools.h"

// Cutting pieces out of pages and feed texts. Texts are UTF-8; markers are matched as the
// program's ANSI text (GB18030), whole characters only, so a trail byte of a double-byte
// character never pairs with an ASCII marker.
namespace lz {

// The text strictly between the first `left` and the next `right` after it; empty when either
// is missing. "#引号" in a marker stands for a double quote. `ignoreCase` folds ASCII letters.
std::string cutBetween(std::string_view text, std::string_view left, std::string_view right, bool ignoreCase = false);

// The text before the first `marker`; empty when it does not occur.
std::string textBeforeFirst(std::string_view text, std::string_view marker);
// The text before, or after, the last `marker`; empty when it does not occur.
std::string textBeforeLast(std::string_view text, std::string_view marker);
std::string textAfterLast(std::string_view text, std::string_view marker);

}  // namespace lz
