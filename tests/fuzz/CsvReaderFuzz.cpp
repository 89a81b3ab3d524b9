// The CSV reader on any bytes: encodings, separators, quotes, numbers and dates in fields.
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "SheetWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file =
      lz::fuzz::inputFolder().write("input.csv", std::string_view(reinterpret_cast<const char*>(data), size));
  if (file.empty()) return 0;
  const QString path = QFile::decodeName(file.c_str());
  tabvelo::LoadProgress options;
  options.memoryBudget = lz::fuzz::kWorkbookBudget;
  lz::fuzz::walkLoaded(tabvelo::loadWorkbook(path, options), path);
  return 0;
}
