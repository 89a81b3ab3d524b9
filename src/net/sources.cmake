target_sources(lz_core PRIVATE
  net/CurlHandle.cpp
  net/Downloader.cpp
  net/HttpClient.cpp
  net/TextOperations.cpp
)
