target_sources(lz_core PRIVATE
  tools/DownloadJob.cpp
  tools/SafeUnzip.cpp
)

target_sources(lz_gui PRIVATE
  tools/DownloadWindow.cpp
)
