#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The resizer's rules without any toolkit: which size a picture gets, and which file name the
// result is written to.
namespace lz::resizer {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

enum class Mode {
  Fit,      // within the box, proportions kept
  Fill,     // covers the box, proportions kept, the overflow cropped away (centred)
  Stretch,  // exactly the box
};

struct Preset {
  const char* name;  // UTF-8, also the label in output file names
  int width;
  int height;
};

// 小, 中, 大, 手机 in the order the window offers them (自定义 is the custom box).
const std::vector<Preset>& presets();
inline constexpr const char* kCustomPresetName = "自定义";

struct SizeRequest {
  bool percent = false;  // scale both sides by `scale` percent instead of a box
  int width = 0;         // the box in pixels
  int height = 0;
  int scale = 100;    // percent
  std::string label;  // preset name; empty for a custom size
  Mode mode = Mode::Fit;
  bool shrinkOnly = false;         // never make a picture larger than it is
  bool ignoreOrientation = false;  // a portrait picture is measured against the turned box
};

struct Plan {
  Size scaled;  // the whole picture is scaled to this size ...
  Size output;  // ... and then cropped (centred) to this one; equal unless Fill
};

// `source` is the picture as seen, after its orientation tag and any turn were applied.
Plan planResize(Size source, const SizeRequest& request);

// "小", "1920x1080" or "50%": the text put in brackets after the original name.
std::string outputLabel(const SizeRequest& request);

// "--size" / a typed size: a preset name, "WxH" (also "W×H" or "W*H") or "N%".
[[nodiscard]] std::optional<SizeRequest> parseSize(std::string_view text);

// Extension of the written file for an original's extension (lower case, without dot): the
// same format where it can be written, PNG for GIF (whose first frame is all we keep).
std::string outputExtension(const std::string& originalExtension, const std::vector<std::string>& writable);

// "dir/name (label).ext", or "dir/name (label) (2).ext", (3), ... : the first candidate for
// which `taken` is false. Never the original itself.
std::filesystem::path outputPath(const std::filesystem::path& original, const std::string& label,
                                 const std::string& extension,
                                 const std::function<bool(const std::filesystem::path&)>& taken);
// The n-th candidate (n = 1 is the plain one).
std::filesystem::path outputCandidate(const std::filesystem::path& original, const std::string& label,
                                      const std::string& extension, int n);

// 0, 90, 180 or 270 for any multiple of 90 (negative ones too); -1 otherwise.
int normalizedRotation(int degrees);

}  // namespace lz::resizer
