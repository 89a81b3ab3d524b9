/*
 * Pure size and naming rules with no toolkit. planResize turns a picture's visible size and a
 * SizeRequest into a scale size and a crop size. parseSize reads a typed or command-line size into
 * such a request. outputLabel, outputExtension and outputPath/outputCandidate decide the bracketed
 * name the result is written under. Nothing here touches the disk: outputPath asks its caller
 * whether a name is taken. Products of two sides are taken in 64 bits, so a 100000-pixel box times
 * a large side cannot overflow.
 */
#include "ResizeRules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/TextTools.h"

namespace lz::resizer {
namespace {

// a × b ÷ c rounded to the nearest whole pixel, at least 1.
int scaleSide(int a, int b, int c) {
  // Adding c / 2 before dividing rounds half up: scaleSide(1080, 50, 100) = (54000 + 50) / 100 =
  // 540, and scaleSide(3, 1, 2) = (3 + 1) / 2 = 2. c must be positive; callers pass 100 or a side
  // already raised to at least 1.
  const std::int64_t v = (static_cast<std::int64_t>(a) * b + c / 2) / c;
  // The clamp keeps a tiny scale from giving 0 pixels and caps a huge one at a million before
  // narrowing back to int.
  return static_cast<int>(std::clamp<std::int64_t>(v, 1, 1'000'000));
}

std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Only a text made entirely of digits, from 1 to 100000, passes; "-5", "0", "12px" and an
  // out-of-range number all give nullopt.
  if (ec != std::errc() || ptr != end || value <= 0 || value > 100000) return std::nullopt;
  return value;
}

}  // namespace

const std::vector<Preset>& presets() {
  static const std::vector<Preset> list = {{"小", 854, 480}, {"中", 1366, 768}, {"大", 1920, 1080}, {"手机", 320, 568}};
  return list;
}

Plan planResize(Size source, const SizeRequest& request) {
  // Zero or negative source sides count as 1, so no division below ever sees 0.
  const int w = std::max(source.width, 1);
  const int h = std::max(source.height, 1);
  if (request.percent) {
    // With shrinkOnly, 100% or more leaves the picture at its own size; below 100 the flag changes
    // nothing.
    if (request.shrinkOnly && request.scale >= 100) return {{w, h}, {w, h}};
    const Size s{scaleSide(w, request.scale, 100), scaleSide(h, request.scale, 100)};
    return {s, s};
  }
  int boxW = std::max(request.width, 1);
  int boxH = std::max(request.height, 1);
  // The box is turned only when picture and box differ in orientation and neither is square: a
  // 3000x4000 portrait against 1920x1080 is measured against 1080x1920.
  if (request.ignoreOrientation && (w > h) != (boxW > boxH) && w != h && boxW != boxH) std::swap(boxW, boxH);

  switch (request.mode) {
    case Mode::Stretch: {
      Size s{boxW, boxH};
      // Each side is clamped on its own, so proportions can still change.
      if (request.shrinkOnly) s = {std::min(boxW, w), std::min(boxH, h)};
      return {s, s};
    }
    case Mode::Fit: {
      // Width limits when boxW / w <= boxH / h.
      const bool byWidth = static_cast<std::int64_t>(boxW) * h <= static_cast<std::int64_t>(boxH) * w;
      // 4000x3000 into 1920x1080: 1920·3000 = 5760000 > 1080·4000 = 4320000, so height limits:
      // scaleSide(4000, 1080, 3000) = 1440, giving 1440x1080.
      Size s = byWidth ? Size{boxW, scaleSide(h, boxW, w)} : Size{scaleSide(w, boxH, h), boxH};
      // If either side would grow, the picture keeps its own size rather than a smaller fit.
      if (request.shrinkOnly && (s.width > w || s.height > h)) s = {w, h};
      return {s, s};
    }
    case Mode::Fill: {
      // The opposite comparison, so the scaled picture covers the box: the same 4000x3000 into
      // 1920x1080 scales to 1920x1440, then is cropped to 1920x1080.
      const bool byWidth = static_cast<std::int64_t>(boxW) * h >= static_cast<std::int64_t>(boxH) * w;
      Size s = byWidth ? Size{boxW, scaleSide(h, boxW, w)} : Size{scaleSide(w, boxH, h), boxH};
      Size out{boxW, boxH};
      if (request.shrinkOnly && (s.width > w || s.height > h)) {
        // Enlarging is not allowed: keep the scale and crop what exceeds the box.
        s = {w, h};
        out = {std::min(boxW, w), std::min(boxH, h)};
      }
      return {s, out};
    }
  }
  return {{w, h}, {w, h}};
}

// A preset's name wins; otherwise "50%" or "1920x1080".
std::string outputLabel(const SizeRequest& request) {
  if (!request.label.empty()) return request.label;
  if (request.percent) return std::to_string(request.scale) + "%";
  return std::to_string(request.width) + "x" + std::to_string(request.height);
}

std::optional<SizeRequest> parseSize(std::string_view text) {
  // Preset names are matched as exact UTF-8 text after trimming.
  text = trimBlanks(text);
  for (const auto& preset : presets()) {
    if (text == preset.name) {
      SizeRequest r;
      r.width = preset.width;
      r.height = preset.height;
      r.label = preset.name;
      return r;
    }
  }
  if (!text.empty() && text.back() == '%') {
    const auto p = parseInt(trimBlanks(text.substr(0, text.size() - 1)));
    // A percentage above 1000 is refused here, though parseInt allows up to 100000.
    if (!p || *p > 1000) return std::nullopt;
    SizeRequest r;
    r.percent = true;
    r.scale = *p;
    return r;
  }
  // The first separator found wins, tried in this order; "×" is several UTF-8 bytes, so sep.size()
  // skips them all. "1920x1080x5" fails because "1080x5" is not a whole number.
  for (std::string_view sep : {"x", "X", "×", "*"}) {
    const auto at = text.find(sep);
    if (at == std::string_view::npos) continue;
    const auto w = parseInt(trimBlanks(text.substr(0, at)));
    const auto h = parseInt(trimBlanks(text.substr(at + sep.size())));
    if (!w || !h) return std::nullopt;
    SizeRequest r;
    r.width = *w;
    r.height = *h;
    return r;
  }
  return std::nullopt;
}

std::string outputExtension(const std::string& originalExtension, const std::vector<std::string>& writable) {
  std::string lower = originalExtension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "jpeg" and "jpe" are judged as "jpg", and the writable list may name that format either "jpg"
  // or "jpeg".
  std::string format = lower == "jpeg" || lower == "jpe" ? "jpg" : lower;
  const bool canWrite = std::find(writable.begin(), writable.end(), format) != writable.end() ||
                        (format == "jpg" && std::find(writable.begin(), writable.end(), "jpeg") != writable.end());
  // GIF always becomes PNG, as does any format missing from `writable`.
  if (!canWrite || format == "gif") return "png";
  // Keep the original spelling of the extension (".JPG" stays ".JPG").
  return originalExtension;
}

std::filesystem::path outputCandidate(const std::filesystem::path& original, const std::string& label,
                                      const std::string& extension, int n) {
  std::string name = original.stem().string() + " (" + label + ")";
  // n = 1 gives "a (小).jpg", n = 2 gives "a (小) (2).jpg".
  if (n > 1) name += " (" + std::to_string(n) + ")";
  // An original without extension gets no trailing dot.
  if (!extension.empty()) name += "." + extension;
  return original.parent_path() / name;
}

std::filesystem::path outputPath(const std::filesystem::path& original, const std::string& label,
                                 const std::string& extension,
                                 const std::function<bool(const std::filesystem::path&)>& taken) {
  // The loop ends only once `taken` returns false for some candidate; a candidate equal to the
  // original is skipped whatever `taken` says.
  for (int n = 1;; ++n) {
    auto candidate = outputCandidate(original, label, extension, n);
    if (candidate != original && !taken(candidate)) return candidate;
  }
}

int normalizedRotation(int degrees) {
  // C++ % keeps the dividend's sign, so -90 % 360 = -90; adding 360 and taking % again gives 270,
  // and 450 gives 90.
  if (degrees % 90 != 0) return -1;
  return ((degrees % 360) + 360) % 360;
}

}  // namespace lz::resizer
