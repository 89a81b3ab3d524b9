#include <gtest/gtest.h>

#include "FolderFixture.h"
#include "support/ProcessRunner.h"
#include "workspace/OfficeDocuments.h"

namespace lz {
namespace {

// Debian's own Python: the readers below are Debian packages, not whatever a user installed.
constexpr const char* kPython = "/usr/bin/python3";

// Runs a reader script on `path`; its last output line is "ok" when the reader accepted
// the file, "skip" when the reader module is missing.
std::string runReader(const std::string& script, const std::string& path) {
  if (!std::filesystem::exists(kPython)) return "skip";
  int exitCode = -1;
  std::string output = testing::runCapture({kPython, "-c", script, path}, &exitCode);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  const auto lastLine = output.substr(output.find_last_of('\n') + 1);
  return exitCode == 0 ? lastLine : "failed: " + output;
}

// Every part of the package is well-formed XML, every part has a content type, and every
// internal relationship points at a part that exists: what any OPC reader relies on.
constexpr const char* kPackageCheck = R"(
import sys, zipfile, posixpath
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = set(z.namelist())
ct = ET.fromstring(z.read('[Content_Types].xml'))
NS = '{http://schemas.openxmlformats.org/package/2006/content-types}'
defaults = {d.get('Extension'): d.get('ContentType') for d in ct.iter(NS + 'Default')}
overrides = {o.get('PartName'): o.get('ContentType') for o in ct.iter(NS + 'Override')}
for n in names:
    ET.fromstring(z.read(n))
    if n != '[Content_Types].xml':
        assert '/' + n in overrides or n.rsplit('.', 1)[-1] in defaults, n
for p in overrides:
    assert p[1:] in names, p
RNS = '{http://schemas.openxmlformats.org/package/2006/relationships}'
main = None
for n in names:
    if not n.endswith('.rels'):
        continue
    source_dir = posixpath.dirname(posixpath.dirname(n))
    for r in ET.fromstring(z.read(n)).iter(RNS + 'Relationship'):
        target = posixpath.normpath(posixpath.join(source_dir, r.get('Target')))
        assert target in names, (n, target)
        if n == '_rels/.rels' and r.get('Type').endswith('/officeDocument'):
            main = target
print(overrides['/' + main] + ' ok')
)";

struct OfficeCase {
  OfficeDocumentKind kind;
  const char* extension;
  const char* mainContentType;
  const char* reader;  // a script for the Debian reader of this format, or empty
};

const OfficeCase kCases[] = {
    {OfficeDocumentKind::Word, ".docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
     R"(
import sys
try:
    import docx
except ImportError:
    print('skip'); sys.exit(0)
d = docx.Document(sys.argv[1])
assert len(d.paragraphs) == 1 and d.paragraphs[0].text == ''
d.add_paragraph('written by the test')
d.save(sys.argv[1] + '.again.docx')
assert docx.Document(sys.argv[1] + '.again.docx').paragraphs[-1].text == 'written by the test'
print('ok')
)"},
    {OfficeDocumentKind::Excel, ".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
     R"(
import sys
try:
    import openpyxl
except ImportError:
    print('skip'); sys.exit(0)
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames == ['Sheet1'], wb.sheetnames
assert wb.active.max_row == 1 and wb.active['A1'].value is None
wb.active['A1'] = 42
wb.save(sys.argv[1] + '.again.xlsx')
assert openpyxl.load_workbook(sys.argv[1] + '.again.xlsx').active['A1'].value == 42
print('ok')
)"},
    {OfficeDocumentKind::PowerPoint, ".pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", ""},
};

TEST(OfficeDocuments, NewPackagesAreValidAndOpenInIndependentReaders) {
  FolderTempDir dir;
  for (const OfficeCase& c : kCases) {
    const std::string path = (dir.path / (std::string("新建") + c.extension)).string();
    ASSERT_TRUE(writeEmptyOfficeDocument(path, c.kind)) << c.extension;
    const std::string structure = runReader(kPackageCheck, path);
    if (structure == "skip") GTEST_SKIP() << "no " << kPython;
    EXPECT_EQ(structure, std::string(c.mainContentType) + " ok") << c.extension;
    if (*c.reader == '\0') continue;
    const std::string read = runReader(c.reader, path);
    if (read == "skip") {
      std::cout << "reader for " << c.extension << " not installed; checked the package only\n";
      continue;
    }
    EXPECT_EQ(read, "ok") << c.extension;
  }
}

TEST(OfficeDocuments, AnUnwritablePlaceFails) {
  EXPECT_FALSE(writeEmptyOfficeDocument("/nonexistent-dir/x.docx", OfficeDocumentKind::Word));
}

}  // namespace
}  // namespace lz
