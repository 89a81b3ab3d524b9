#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeUi.h"
#include "shell/AutoHide.h"
#include "workspace/DocumentOperations.h"
#include "workspace/FolderTabs.h"

namespace lz {

// A temporary folder removed at the end of the test.
struct FolderTempDir {
  std::filesystem::path path;
  FolderTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lz-folders-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~FolderTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name, const std::string& content = "x") const {
    const auto p = path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string dir(const std::string& name) const {
    std::filesystem::create_directories(path / name);
    return (path / name).string();
  }
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The tab control and item list in memory: tools, memo and search tabs, the folder tabs, the
// add-folder tab. It records what the rules asked of it.
class FakeFolderHost : public FolderTabHost, public DocumentHost {
 public:
  std::vector<FolderTab> tabs;
  int current = 0;
  std::string selected;
  std::vector<int> fills;  // the current tab at each fill
  int pictureRefreshes = 0;
  std::vector<std::string> addedRows;
  std::vector<std::string> toolDrops;
  DocumentOperations* operations = nullptr;  // receives drops while a folder tab is current

  const std::vector<FolderTab>& folderTabs() const override { return tabs; }
  int tabCount() const override { return 3 + static_cast<int>(tabs.size()) + 1; }
  std::string tabCaption(int index) const override {
    static const char* fixed[] = {"工具栏", "备忘录", "搜索"};
    if (index < 3) return fixed[index];
    return index - 3 < static_cast<int>(tabs.size()) ? tabs[static_cast<std::size_t>(index - 3)].name : "";
  }
  int currentTab() const override { return current; }
  void setCurrentTab(int index) override {
    current = index;
    fillItemList();
  }
  void insertFolderTab(int index, const FolderTab& tab) override { tabs.insert(tabs.begin() + (index - 3), tab); }
  void removeFolderTab(int index) override {
    tabs.erase(tabs.begin() + (index - 3));
    if (index == current) setCurrentTab(0);
  }
  void renameFolderTab(int index, const std::string& name) override {
    tabs[static_cast<std::size_t>(index - 3)].name = name;
  }
  void refreshTabPictures() override { ++pictureRefreshes; }

  const FolderTab* currentFolderTab() const override {
    const int k = current - 3;
    return k >= 0 && k < static_cast<int>(tabs.size()) ? &tabs[static_cast<std::size_t>(k)] : nullptr;
  }
  std::string selectedName() const override { return selected; }
  void fillItemList() override { fills.push_back(current); }
  void addDocumentRow(const std::string& name) override { addedRows.push_back(name); }
  void addDroppedPath(const std::string& path) override {
    if (currentFolderTab() && operations)
      operations->addDroppedPathOnFolderTab(path);
    else
      toolDrops.push_back(path);
  }
};

}  // namespace lz
