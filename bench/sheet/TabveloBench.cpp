// Tabvelo on a large workbook (200,000 data rows × 20 columns, shared strings, numbers, dates):
//   BM_OpenXlsx   loading the workbook into the column store        (goal: under 5 s)
//   BM_Query      金额 > 5000 并且 城市 = 北京, all result columns      (goal: under 200 ms)
// Afterwards it prints the memory against the unpacked XML size (goal: under 10 ×), the time
// and peak memory of small hostile files (each opened or refused within 2 s and 200 MB), how
// soon 取消 ends a load (goal: 200 ms) and the time openpyxl needs to load the same file
// read-only and read every row (the peer figure).
// The workbook is written once into /tmp and reused.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QueryEngine.h"
#include "WorkbookLoader.h"

namespace {

namespace fs = std::filesystem;

// These set both the generated workbook and the hostile .csv; with the header row, the sheet's
// last cell is T200001, written in its dimension element.
constexpr int kRows = 200'000;
constexpr int kColumns = 20;
// main writes this file only when it is absent, so after changing kRows or kColumns the old file
// must be removed by hand, or the old workbook is measured.
const char* const kPath = "/tmp/tabvelo-bench-200000x20.xlsx";

// Writes one whole part as a deflated entry at level 6 with zip64 enabled (the last argument).
void addEntry(zipFile zip, const char* name, const std::string& text) {
  zip_fileinfo info{};
  zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
  zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
  zipCloseFileInZip(zip);
}

// A workbook as spreadsheet programs write it: texts in the shared string table, a date style.
void writeWorkbook(const char* path) {
  // The cities enter the shared string table first, so they get indices 0 to 9; column C picks
  // among them, so 城市 = 北京 matches about one row in ten.
  const std::vector<std::string> cities{"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "西安", "南京", "重庆"};
  std::vector<std::string> strings;
  // Appends without removing duplicates and returns the new index, so each call adds an entry; the
  // table's count and uniqueCount both end as strings.size().
  auto shared = [&](const std::string& s) {
    strings.push_back(s);
    return strings.size() - 1;
  };
  std::vector<std::size_t> cityIndex;
  for (const auto& c : cities) cityIndex.push_back(shared(c));
  std::vector<std::size_t> nameIndex;
  // 2000 customer names at indices 10 to 2009, used by columns B and I.
  for (int i = 0; i < 2000; ++i) nameIndex.push_back(shared("客户" + std::to_string(i)));

  // Everything goes into a .part file that is renamed only when complete, so an interrupted run
  // leaves nothing at kPath and the next run writes the workbook again.
  const std::string tmp = std::string(path) + ".part";
  zipFile zip = zipOpen64(tmp.c_str(), 0);
  addEntry(
      zip, "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
      R"(</Types>)");
  addEntry(
      zip, "_rels/.rels",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)");
  addEntry(
      zip, "xl/workbook.xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="销售明细" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  addEntry(
      zip, "xl/_rels/workbook.xml.rels",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(</Relationships>)");
  addEntry(zip, "xl/styles.xml",
           R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
           R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
           R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
           R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
           R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
           R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
           R"(</styleSheet>)");

  // The sheet, written in pieces.
  zip_fileinfo info{};
  // The sheet gets its own entry, fed in chunks rather than through addEntry, so the XML of
  // 200,001 rows is never all held in memory.
  zipOpenNewFileInZip64(zip, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:T200001"/><sheetData>)";
  const char* headers[kColumns] = {"订单号", "客户",  "城市",  "金额",  "日期",  "数量",  "单价",
                                   "折扣",   "备注",  "渠道",  "指标1", "指标2", "指标3", "指标4",
                                   "指标5",  "指标6", "指标7", "指标8", "指标9", "指标10"};
  // One letter per column, 0 to A through 19 to T; this only holds for up to 26 columns.
  auto col = [](int c) { return std::string(1, static_cast<char>('A' + c)); };
  out += R"(<row r="1">)";
  for (int c = 0; c < kColumns; ++c)
    out += "<c r=\"" + col(c) + "1\" t=\"s\"><v>" + std::to_string(shared(headers[c])) + "</v></c>";
  out += "</row>";
  // Three consecutive entries, so channelBase plus 0, 1 or 2 addresses each channel in column J.
  const std::size_t channelBase = shared("线上");
  shared("线下");
  shared("代理");
  // A fixed seed makes every generation write the same workbook; rnd keeps 24 bits above the low
  // 8, values 0 to 16,777,215.
  unsigned seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int row = 0; row < kRows; ++row) {
    const std::string r = std::to_string(row + 2);
    out += "<row r=\"" + r + "\">";
    auto cell = [&](int c, const std::string& attrs, const std::string& v) {
      out += "<c r=\"" + col(c) + r + "\"" + attrs + "><v>" + v + "</v></c>";
    };
    // Each order number adds a new shared string, so the table ends with 10 + 2000 + 20 + 3 = 2033
    // entries plus 200,000 order numbers.
    cell(0, " t=\"s\"", std::to_string(shared("SO" + std::to_string(1000000 + row))));
    cell(1, " t=\"s\"", std::to_string(nameIndex[rnd() % nameIndex.size()]));
    cell(2, " t=\"s\"", std::to_string(cityIndex[rnd() % cityIndex.size()]));
    // rnd() % 1000000 / 100.0 gives 0.00 to 9999.99, printed with six decimals: 523417 gives
    // "5234.170000". About half the amounts exceed 5000, so about one row in twenty is expected to
    // match the query.
    cell(3, "", std::to_string(rnd() % 1000000 / 100.0));
    // Style 1 is the second cellXfs entry, with numFmtId 14, so these numbers from 43831 to 45330
    // are shown as dates.
    cell(4, " s=\"1\"", std::to_string(43831 + rnd() % 1500));
    cell(5, "", std::to_string(rnd() % 500));
    cell(6, "", std::to_string(rnd() % 10000 / 10.0));
    cell(7, "", std::to_string(rnd() % 100 / 100.0));
    cell(8, " t=\"s\"", std::to_string(nameIndex[rnd() % nameIndex.size()]));
    cell(9, " t=\"s\"", std::to_string(channelBase + rnd() % 3));
    for (int c = 10; c < kColumns; ++c) cell(c, "", std::to_string(rnd() % 100000));
    out += "</row>";
    // Flushes the buffer into the entry once it passes 1 MiB (1 << 20 bytes), which bounds the
    // memory used while writing.
    if (out.size() > (1 << 20)) {
      zipWriteInFileInZip(zip, out.data(), static_cast<unsigned>(out.size()));
      out.clear();
    }
  }
  // The closing tags and the rows still under 1 MiB are written last.
  out += "</sheetData></worksheet>";
  zipWriteInFileInZip(zip, out.data(), static_cast<unsigned>(out.size()));
  zipCloseFileInZip(zip);

  // The shared string table is written after the sheet because the row loop adds the order
  // numbers; written earlier, it would lack the entries column A refers to.
  std::string sst = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
                    std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">";
  for (const auto& s : strings) sst += "<si><t>" + s + "</t></si>";
  sst += "</sst>";
  addEntry(zip, "xl/sharedStrings.xml", sst);
  zipClose(zip, nullptr);
  // Renamed only after zipClose has written the central directory.
  fs::rename(tmp, path);
}

// Sums the uncompressed sizes recorded for every entry: the unpacked XML size that main compares
// the memory growth with.
std::uint64_t unpackedSize(const char* path) {
  std::uint64_t total = 0;
  unzFile zip = unzOpen64(path);
  for (int s = unzGoToFirstFile(zip); s == UNZ_OK; s = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    total += info.uncompressed_size;
  }
  unzClose(zip);
  return total;
}

// field includes the colon, as in "VmRSS:"; atol skips the blanks and stops at " kB", so "VmRSS:
// 123456 kB" gives 123456. Returns 0 when the field is absent.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

// Shared between the benchmarks and main: BM_OpenXlsx fills them, BM_Query needs g_workbook, and
// main prints them afterwards. If a filter leaves out BM_OpenXlsx, BM_Query skips with an error
// and main prints zeros.
std::unique_ptr<tabvelo::Workbook> g_workbook;
double g_openSeconds = 0;
long g_rssBeforeKb = 0, g_rssAfterKb = 0;
double g_queryMs = 0;
int g_queryRows = 0;

void BM_OpenXlsx(benchmark::State& state) {
  for (auto _ : state) {
    // The previous workbook is freed before the before-figure is taken, so it does not inflate the
    // baseline.
    g_workbook.reset();
    g_rssBeforeKb = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto result = tabvelo::loadWorkbook(QString::fromLatin1(kPath));
    g_openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On failure g_workbook ends up null, so the rows counter, BM_Query and main's store figure
    // all take their empty cases.
    if (!result.workbook) state.SkipWithError("the workbook did not open");
    g_workbook = std::move(result.workbook);
    g_rssAfterKb = statusKb("VmRSS:");
  }
  state.counters["rows"] = g_workbook ? g_workbook->sheets[0]->rowCount() : 0;
}
// One load only: each takes seconds, and the globals keep just the last one anyway.
BENCHMARK(BM_OpenXlsx)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Query(benchmark::State& state) {
  if (!g_workbook) return state.SkipWithError("no workbook");
  tabvelo::Query query;
  // Both conditions are joined with And; the column names are the row-1 headers written by
  // writeWorkbook.
  query.conditions = {{tabvelo::Join::And, QStringLiteral("金额"), tabvelo::Operator::Greater, QStringLiteral("5000")},
                      {tabvelo::Join::And, QStringLiteral("城市"), tabvelo::Operator::Equals, QStringLiteral("北京")}};
  // The first sheet is the only source, labelled "bench".
  const std::vector<tabvelo::QuerySource> sources{{g_workbook->sheets[0].get(), QStringLiteral("bench")}};
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const auto result = tabvelo::runQuery(query, sources, false);
    // Keeps the last iteration's time only; main prints that figure, while the library reports its
    // own per-iteration time.
    g_queryMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    g_queryRows = result.rowCount();
    benchmark::DoNotOptimize(g_queryRows);
  }
  state.counters["found"] = g_queryRows;
}
BENCHMARK(BM_Query)->Unit(benchmark::kMillisecond);

// Runs a Python script that loads the workbook read-only, iterates every row and prints elapsed
// seconds and the row count; returns the first number, or -1 when none could be read.
double openpyxlSeconds() {
  const std::string script =
      "import sys, time, openpyxl\n"
      "t = time.time()\n"
      "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "n = sum(1 for _ in wb.active.iter_rows(values_only=True))\n"
      "print(time.time() - t, n)\n";
  const std::string out = (fs::temp_directory_path() / "tabvelo-bench-openpyxl.txt").string();
  const std::string command = std::string(LZ_PYTHON);
  // The benchmark's own fixed argument vector; output goes to a file it reads back.
  std::fflush(stdout);
  // The flush above keeps buffered output from being written a second time by the child.
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout goes to the file. Exit 126 marks a failed redirection and 127 a failed
    // exec; either way the file holds no number.
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
    execl(command.c_str(), command.c_str(), "-c", script.c_str(), kPath, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // The parent waits for the child to end before reading, so the script's output has been flushed
  // by then.
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  double seconds = -1;
  in >> seconds;
  return seconds;
}

// A workbook of one worksheet holding `rows` (the inside of <sheetData>), written with the
// parts readers need and nothing else.
void writeSmallWorkbook(const std::string& path, const std::string& rows) {
  // Only the parts needed to reach the sheet: no content types, styles or shared strings, so the
  // values are plain numbers.
  zipFile zip = zipOpen64(path.c_str(), 0);
  addEntry(
      zip, "_rels/.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)");
  addEntry(
      zip, "xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  addEntry(
      zip, "xl/_rels/workbook.xml.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(</Relationships>)");
  addEntry(zip, "xl/worksheets/sheet1.xml",
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows +
               "</sheetData></worksheet>");
  zipClose(zip, nullptr);
}

// Opens `path` in a child process: its time, its peak resident memory and how it ended.
void printHostileOpen(const char* label, const std::string& path) {
  // The pipe carries the child's one-line report. Loading in a child keeps a crash or runaway
  // memory out of this process, and wait4's rusage gives the child's own peak RSS.
  int fds[2];
  if (pipe(fds) != 0) return;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    const auto result = tabvelo::loadWorkbook(QString::fromStdString(path));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The report is "opened" or "refused" followed by the milliseconds, as parsed by the sscanf
    // below.
    const std::string line = (result.workbook ? "opened " : "refused ") + std::to_string(ms);
    [[maybe_unused]] const ssize_t written = write(fds[1], line.data(), line.size());
    _exit(0);
  }
  close(fds[1]);
  // Zeroed, and read gets one byte less than the size, so the buffer stays terminated. If the
  // child dies before writing, how stays empty and the line says "crashed" with -1 ms.
  char buffer[128] = {};
  [[maybe_unused]] const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  char how[16] = {};
  double ms = -1;
  std::sscanf(buffer, "%15s %lf", how, &ms);
  // ru_maxrss is in kB on Linux, hence the division by 1024 for MB.
  std::printf("%-44s %8.0fms   %s, peak RSS %.0f MB (< 2 s, < 200 MB)\n", label, ms, how[0] ? how : "crashed",
              static_cast<double>(usage.ru_maxrss) / 1024);
}

// How long a load takes to end after 取消, set while it is well under way.
void printCancelDelay(const char* label, const std::string& path) {
  // The flag is shared with the loader thread through progress.cancel and set after 300 ms.
  std::atomic<bool> cancel{false};
  tabvelo::LoadProgress progress;
  progress.cancel = &cancel;
  std::chrono::steady_clock::time_point ended;
  tabvelo::LoadErrorKind kind = tabvelo::LoadErrorKind::None;
  std::thread loader([&] {
    kind = tabvelo::loadWorkbook(QString::fromStdString(path), progress).error.kind;
    ended = std::chrono::steady_clock::now();
  });
  // 300 ms is meant to fall inside the load. If it ends sooner, kind is not Cancelled and the
  // figure is negative: a load ending at 250 ms gives −50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  cancel = true;
  // Joining before reading kind and ended makes the thread's writes visible here.
  loader.join();
  std::printf("%-44s %8.1fms   < 200 ms%s\n", label, std::chrono::duration<double, std::milli>(ended - asked).count(),
              kind == tabvelo::LoadErrorKind::Cancelled ? "" : " (it ended before the cancel)");
}

void printHostileFiles() {
  const std::string folder = (fs::temp_directory_path() / "tabvelo-bench-hostile").string();
  fs::create_directories(folder);
  // One cell at a row far beyond the format's last row, 1,048,576.
  writeSmallWorkbook(folder + "/far-row.xlsx", R"(<row r="1073741824"><c r="A1073741824"><v>1</v></c></row>)");
  // Cells at the format's last column, XFD, and its last row.
  writeSmallWorkbook(folder + "/corners.xlsx",
                     R"(<row r="1"><c r="XFD1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>2</v></c></row>)");
  std::string stray;
  // 1000 rows with numbers in A and B, and only row 500 reaching column XFD.
  for (int r = 1; r <= 1000; ++r) {
    const std::string n = std::to_string(r);
    stray += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c>" +
             (r == 500 ? "<c r=\"XFD500\"><v>1</v></c>" : "") + "</row>";
  }
  writeSmallWorkbook(folder + "/stray-xfd.xlsx", stray);
  {
    std::ofstream csv(folder + "/repeated-header.csv");
    // One header line of 4000 copies of 名称, separated by commas.
    for (int i = 0; i < 4000; ++i) csv << (i ? ",名称" : "名称");
    csv << "\n";
  }
  {
    std::ofstream csv(folder + "/rows.csv");
    // 200,000 × 20 text values, 值 followed by (row × 31 + c) mod 100003: row 2, column 3 gives
    // 值65.
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kColumns; ++c) csv << (c ? "," : "") << "值" << (row * 31 + c) % 100003;
      csv << "\n";
    }
  }
  std::printf("\n");
  printHostileOpen("cell at row 1,073,741,824 (.xlsx)", folder + "/far-row.xlsx");
  printHostileOpen("numbers at XFD1 and A1048576 (.xlsx)", folder + "/corners.xlsx");
  printHostileOpen("1000 x 2 with one value at XFD500 (.xlsx)", folder + "/stray-xfd.xlsx");
  printHostileOpen("header repeating one name 4,000 times (.csv)", folder + "/repeated-header.csv");
  printCancelDelay("取消 during the 200,000 x 20 .xlsx", kPath);
  printCancelDelay("取消 during a 200,000 x 20 .csv", folder + "/rows.csv");
  // Removes only the hostile files; the large workbook at kPath is kept for the next run.
  fs::remove_all(folder);
}

}  // namespace

// Writes the workbook once, runs the benchmarks, then prints the summary; the hostile files and
// the peer run come after the benchmarks and are not timed by the library.
int main(int argc, char** argv) {
  if (!fs::exists(kPath)) {
    std::printf("writing %s …\n", kPath);
    writeWorkbook(kPath);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double xmlMb = static_cast<double>(unpackedSize(kPath)) / (1 << 20);
  // RSS growth across the load; both figures stay 0 when BM_OpenXlsx did not run.
  const double rssMb = static_cast<double>(g_rssAfterKb - g_rssBeforeKb) / 1024;
  const double storeMb =
      g_workbook ? static_cast<double>(g_workbook->sheets[0]->memoryBytes() + g_workbook->strings->bytes()) / (1 << 20)
                 : 0;
  std::printf("\n%-44s %10s   %s\n", "figure", "Tabvelo", "goal / peer");
  std::printf("%-44s %9.2fs   < 5 s\n", "open 200,000 x 20 .xlsx", g_openSeconds);
  std::printf("%-44s %8.1fMB   unpacked XML %.1f MB: %.2f x (< 10 x)\n", "memory after open (RSS growth)", rssMb, xmlMb,
              rssMb / xmlMb);
  std::printf("%-44s %8.1fMB\n", "  of it the column store and texts", storeMb);
  // VmHWM is this process's peak so far, including the queries, not just the load.
  std::printf("%-44s %8.1fMB\n", "peak RSS of the process", statusKb("VmHWM:") / 1024.0);
  std::printf("%-44s %8.1fms   < 200 ms (%d rows found)\n", "query 金额 > 5000 并且 城市 = 北京", g_queryMs,
              g_queryRows);
  printHostileFiles();
  // TABVELO_BENCH_NO_PEER skips the slow peer run (for profiling).
  if (std::getenv("TABVELO_BENCH_NO_PEER")) return 0;
  // The peer run comes last; its ratio to g_openSeconds means something only when BM_OpenXlsx ran
  // in this process.
  const double peer = openpyxlSeconds();
  std::printf("%-44s %9.2fs   openpyxl read-only load + every row (peer), %.1f x Tabvelo's time\n", "openpyxl", peer,
              peer / g_openSeconds);
  return 0;
}
