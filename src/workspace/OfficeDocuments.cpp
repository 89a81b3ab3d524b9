/*
 * Builds the smallest Office Open XML packages for a blank Word, Excel or PowerPoint file and
 * writes them as a zip archive with minizip. Each kind is a fixed set of XML parts held as
 * compile-time string views. emptyOfficePackage pairs the parts with their archive names, and
 * writeEmptyOfficeDocument writes that list in order, one deflated entry per part, all stamped
 * with the same local time. Relationship files tie the parts together: the package root points at
 * the main part, and the main part's own relationships lead on to sheets, styles, masters, layouts
 * and themes. A part added to a kind needs its archive name, a content-type override and a
 * relationship that reaches it.
 */
#include "workspace/OfficeDocuments.h"

#include <minizip/zip.h>

#include <ctime>

namespace lz {
namespace {

// ---- the package roots: where each main part is ----

constexpr std::string_view kWordRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// Readers start from _rels/.rels, so this Target must match the workbook's archive name in
// emptyOfficePackage.
constexpr std::string_view kExcelRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The same root relationship for a presentation, pointing at ppt/presentation.xml.
constexpr std::string_view kPowerPointRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/></Relationships>)";

// ---- Word ----

constexpr std::string_view kWordContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";

// The main Word part: a body with one empty paragraph followed by section properties giving page
// size and margins.
constexpr std::string_view kWordDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>)";

// ---- Excel ----

constexpr std::string_view kExcelContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";

// One sheet named Sheet1. Its r:id rId1 resolves through kExcelWorkbookRels, not through the
// package root.
constexpr std::string_view kExcelWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

constexpr std::string_view kExcelWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// An empty sheet; sheetData must be present even when there are no rows.
constexpr std::string_view kExcelSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";

// A minimal stylesheet with one font, two fills, one border, one cell style format, one cell
// format and one named style, each count matching its children. Cell format 0 is the one every
// cell without a style index uses.
constexpr std::string_view kExcelStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

// ---- PowerPoint: a presentation needs a slide master, a layout and a theme ----

constexpr std::string_view kPowerPointContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/><Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"/><Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"/><Override PartName="/ppt/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/></Types>)";

// The presentation lists one slide master through rId1 and has no slide list, so the file opens
// with no slides.
constexpr std::string_view kPresentation =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:presentation xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst><p:sldSz cx="12192000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/><p:defaultTextStyle><a:defPPr><a:defRPr lang="zh-CN"/></a:defPPr></p:defaultTextStyle></p:presentation>)";

// rId1 here is the master named in kPresentation; rId2 is the theme.
constexpr std::string_view kPresentationRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster" Target="slideMasters/slideMaster1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/></Relationships>)";

// An empty shape tree, as every slide part carries one.
#define LZ_EMPTY_SHAPE_TREE                                                                                      \
  R"(<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>)"         \
  R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm>)" \
  R"(</p:grpSpPr></p:spTree>)"

// Shared by the master and layout roots. Both macros join their neighbouring literals by adjacent
// string literal concatenation, so the parts stay constexpr, and both are undefined again once
// used.
#define LZ_PRESENTATION_NAMESPACES                                                    \
  R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"               \
  R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )" \
  R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")"

// The master holds an empty shape tree, maps the slide colour names onto the theme's colours, and
// lists its one layout through rId1, which kSlideMasterRels resolves.
constexpr std::string_view kSlideMaster =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n<p:sldMaster " LZ_PRESENTATION_NAMESPACES "><p:cSld>" LZ_EMPTY_SHAPE_TREE
    R"(</p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>)";

// Targets are relative to ppt/slideMasters/, hence the ../ into the layout and theme folders.
constexpr std::string_view kSlideMasterRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout" Target="../slideLayouts/slideLayout1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="../theme/theme1.xml"/></Relationships>)";

// A blank layout with its own empty shape tree; masterClrMapping makes it take the master's colour
// map.
constexpr std::string_view kSlideLayout = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                          "\n<p:sldLayout " LZ_PRESENTATION_NAMESPACES
                                          R"( type="blank" preserve="1"><p:cSld name="Blank">)" LZ_EMPTY_SHAPE_TREE
                                          R"(</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>)";

// The layout's only relationship points back to its master.
constexpr std::string_view kSlideLayoutRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster" Target="../slideMasters/slideMaster1.xml"/></Relationships>)";

#undef LZ_EMPTY_SHAPE_TREE
#undef LZ_PRESENTATION_NAMESPACES

// A theme must name twelve colours, the major and minor fonts and three styles of each kind.
constexpr std::string_view kTheme =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme"><a:themeElements>)"
    R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:srgbClr val="E7E6E6"/></a:lt2><a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2><a:accent3><a:srgbClr val="A5A5A5"/></a:accent3><a:accent4><a:srgbClr val="FFC000"/></a:accent4><a:accent5><a:srgbClr val="5B9BD5"/></a:accent5><a:accent6><a:srgbClr val="70AD47"/></a:accent6><a:hlink><a:srgbClr val="0563C1"/></a:hlink><a:folHlink><a:srgbClr val="954F72"/></a:folHlink></a:clrScheme>)"
    R"(<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>)"
    R"(<a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>)"
    R"(<a:lnStyleLst><a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="12700"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="19050"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>)"
    R"(<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>)"
    R"(<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>)"
    R"(</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)";

// One timestamp from the local clock. The month stays 0-based as std::tm gives it, and the year is
// stored as a full year; minizip turns these fields into each entry's DOS date and time.
zip_fileinfo entryInfo() {
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// Writes one part as a deflated entry with no extra fields and no comment. The entry is closed
// even when the write failed, so the archive stays ready for the next entry or zipClose. The
// result is true only when open, write and close all succeed.
bool writeEntry(zipFile zip, const PackagePart& part, const zip_fileinfo& info) {
  if (zipOpenNewFileInZip(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) != ZIP_OK)
    return false;
  const bool written =
      zipWriteInFileInZip(zip, part.content.data(), static_cast<unsigned>(part.content.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

// Lists one blank document's parts in write order; each name is an archive path and must match the
// Targets and PartNames inside the XML.
std::vector<PackagePart> emptyOfficePackage(OfficeDocumentKind kind) {
  // "[Content_Types].xml" comes first: some readers look for it there.
  switch (kind) {
    case OfficeDocumentKind::Word:
      return {{"[Content_Types].xml", kWordContentTypes},
              {"_rels/.rels", kWordRootRels},
              {"word/document.xml", kWordDocument}};
    case OfficeDocumentKind::Excel:
      // Excel adds the workbook's own relationships plus the sheet and the styles part those
      // relationships name.
      return {{"[Content_Types].xml", kExcelContentTypes}, {"_rels/.rels", kExcelRootRels},
              {"xl/workbook.xml", kExcelWorkbook},         {"xl/_rels/workbook.xml.rels", kExcelWorkbookRels},
              {"xl/worksheets/sheet1.xml", kExcelSheet},   {"xl/styles.xml", kExcelStyles}};
    case OfficeDocumentKind::PowerPoint:
      // PowerPoint needs the most parts: presentation, master, layout and theme, with a
      // relationships file for each part that refers to others.
      return {{"[Content_Types].xml", kPowerPointContentTypes},
              {"_rels/.rels", kPowerPointRootRels},
              {"ppt/presentation.xml", kPresentation},
              {"ppt/_rels/presentation.xml.rels", kPresentationRels},
              {"ppt/slideMasters/slideMaster1.xml", kSlideMaster},
              {"ppt/slideMasters/_rels/slideMaster1.xml.rels", kSlideMasterRels},
              {"ppt/slideLayouts/slideLayout1.xml", kSlideLayout},
              {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", kSlideLayoutRels},
              {"ppt/theme/theme1.xml", kTheme}};
  }
  // Reached only for a kind value outside the three named ones; writeEmptyOfficeDocument then
  // writes an archive with no entries.
  return {};
}

bool writeEmptyOfficeDocument(const std::string& path, OfficeDocumentKind kind) {
  // APPEND_STATUS_CREATE starts a new archive at path; a null handle means the file could not be
  // opened.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  // Taken once, so every entry carries the same time.
  const zip_fileinfo info = entryInfo();
  bool ok = true;
  // After the first failed entry, && skips writeEntry for the rest, but the loop still finishes
  // and the archive is still closed.
  for (const PackagePart& part : emptyOfficePackage(kind)) ok = ok && writeEntry(zip, part, info);
  // zipClose writes the archive's central directory; the result is false if that fails or any
  // entry failed.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace lz
