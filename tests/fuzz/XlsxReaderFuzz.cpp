// The .xlsx reader on two kinds of input. One starting with "PK" is a whole archive, as a
// damaged or hostile file arrives. Any other is the workbook's XML parts separated by NUL bytes
// (worksheet, shared strings, styles, workbook), zipped here, so that mutations reach the XML
// readers instead of failing the archive's checksums.
#include <zip.h>

#include <QFile>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "SheetWalk.h"

namespace {

constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
constexpr const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
constexpr const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
constexpr const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

bool addEntry(zipFile zip, const char* name, std::string_view text) {
  zip_fileinfo info{};
  if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK) return false;
  const bool ok = zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// The parts of `input`, split at NUL bytes; missing ones get a plain default (the workbook) or
// are left out (shared strings, styles).
std::string zipParts(std::string_view input) {
  std::array<std::string_view, 4> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t nul = input.find('\0');
    parts[i] = input.substr(0, nul);
    if (nul == std::string_view::npos) {
      input = {};
      break;
    }
    input.remove_prefix(nul + 1);
  }
  const std::string path = (lz::fuzz::inputFolder().path() / "input.xlsx").string();
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return {};
  bool ok = addEntry(zip, "[Content_Types].xml", kContentTypes) && addEntry(zip, "_rels/.rels", kRootRels) &&
            addEntry(zip, "xl/_rels/workbook.xml.rels", kWorkbookRels) &&
            addEntry(zip, "xl/workbook.xml", parts[3].empty() ? std::string_view(kWorkbook) : parts[3]) &&
            addEntry(zip, "xl/worksheets/sheet1.xml", parts[0]);
  if (ok && !parts[1].empty()) ok = addEntry(zip, "xl/sharedStrings.xml", parts[1]);
  if (ok && !parts[2].empty()) ok = addEntry(zip, "xl/styles.xml", parts[2]);
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return ok ? path : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string file =
      input.starts_with("PK") ? lz::fuzz::inputFolder().write("input.xlsx", input) : zipParts(input);
  if (file.empty()) return 0;
  const QString path = QFile::decodeName(file.c_str());
  tabvelo::LoadProgress options;
  options.memoryBudget = lz::fuzz::kWorkbookBudget;
  lz::fuzz::walkLoaded(tabvelo::loadWorkbook(path, options), path);
  return 0;
}
