target_sources(lz_core PRIVATE
  updater/ConfigIniStore.cpp
  updater/UpdateWorker.cpp
)
