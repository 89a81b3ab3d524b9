#pragma once

#include <zip.h>

#include <filesystem>
#include <string>

namespace lz::test {

// Writes small ZIP archives for the tests with minizip.
class ZipBuilder {
 public:
  struct Options {
    bool deflate = true;
    bool utf8Flag = false;
    unsigned unixMode = 0;  // recorded with a Unix "made by" when not 0
  };

  explicit ZipBuilder(const std::filesystem::path& path) : m_zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}
  ~ZipBuilder() { close(); }
  ZipBuilder(const ZipBuilder&) = delete;
  ZipBuilder& operator=(const ZipBuilder&) = delete;

  // `rawName` is written as it stands (GB18030 bytes for a name without the UTF-8 flag).
  ZipBuilder& add(const std::string& rawName, const std::string& content, Options options) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(options.unixMode) << 16;
    const uLong madeBy = options.unixMode ? (3u << 8) | 20u : 20u;
    zipOpenNewFileInZip4_64(m_zip, rawName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            options.deflate ? Z_DEFLATED : 0, options.deflate ? Z_DEFAULT_COMPRESSION : 0, 0,
                            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy,
                            options.utf8Flag ? 0x800 : 0, 0);
    zipWriteInFileInZip(m_zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(m_zip);
    return *this;
  }
  ZipBuilder& add(const std::string& rawName, const std::string& content) { return add(rawName, content, Options{}); }

  void close() {
    if (m_zip) zipClose(m_zip, nullptr);
    m_zip = nullptr;
  }

 private:
  zipFile m_zip;
};

}  // namespace lz::test
