target_sources(lz_core PRIVATE
  tools/SafeUnzip.cpp
)
