#include "tools/ToolArchives.h"

#include <QResource>
#include <QString>

namespace lz {

ArchiveSource carriedToolArchives() {
  return [](std::string_view archive) -> std::optional<std::span<const std::uint8_t>> {
    const QResource resource(QStringLiteral(":/tools/") + QString::fromUtf8(archive.data(), archive.size()));
    // Stored uncompressed on purpose: the bytes are used where they lie, without a copy.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return std::nullopt;
    return std::span<const std::uint8_t>(resource.data(), static_cast<std::size_t>(resource.size()));
  };
}

}  // namespace lz
