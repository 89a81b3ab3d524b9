#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lz {

// The built-in alarm sound: a two-note bell chime, 22050 Hz, 16-bit mono RIFF/WAVE,
// computed rather than recorded.
std::vector<std::uint8_t> synthesizeChimeWav();

// Writes the chime to `file` only when no file is there, so a sound the user put in its place
// survives. True when the file exists afterwards.
bool ensureChimeFile(const std::filesystem::path& file);

}  // namespace lz
