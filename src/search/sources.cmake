# Files of the search module.
target_sources(lz_core PRIVATE
  search/FileNameWalker.cpp
  search/FileSearch.cpp
  search/MountTable.cpp
  search/ResultRows.cpp
  search/SearchPage.cpp
)

target_sources(lz_gui PRIVATE
  search/SearchPageController.cpp
  search/SearchResultModel.cpp
)
