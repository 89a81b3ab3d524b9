#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lz {

enum class OfficeDocumentKind { Word, Excel, PowerPoint };

// One file inside an Office Open XML package.
struct PackagePart {
  std::string name;  // e.g. "word/document.xml"
  std::string_view content;
};

// The parts of an empty document, workbook (one empty sheet) or presentation (no slides),
// the least each Office program needs to open it.
std::vector<PackagePart> emptyOfficePackage(OfficeDocumentKind kind);

// Writes that package as a ZIP file at `path` (created or truncated); false on any failure.
[[nodiscard]] bool writeEmptyOfficeDocument(const std::string& path, OfficeDocumentKind kind);

}  // namespace lz
