target_sources(lz_core PRIVATE
  net/CurlHandle.cpp
  net/Downloader.cpp
  net/FileDigest.cpp
  net/HttpClient.cpp
  net/TextOperations.cpp
  net/VersionCheck.cpp
  net/VersionFeed.cpp
)

target_sources(lz_gui PRIVATE
  net/VersionCheckThread.cpp
)
