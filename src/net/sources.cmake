target_sources(lz_core PRIVATE
  net/CurlHandle.cpp
  net/Downloader.cpp
  net/FeedAddress.cpp
  net/FileDigest.cpp
  net/HttpClient.cpp
  net/TextOperations.cpp
  net/VersionCheck.cpp
  net/VersionFeed.cpp
)

target_sources(lz_gui PRIVATE
  net/VersionCheckThread.cpp
)

# The version feed's address (the LZ_FEED_URL cache variable, checked in the top CMakeLists.txt).
set_source_files_properties(net/FeedAddress.cpp PROPERTIES COMPILE_DEFINITIONS "LZ_FEED_URL=\"${LZ_FEED_URL}\"")
