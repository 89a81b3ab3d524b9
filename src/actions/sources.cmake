# Files of the actions module.
target_sources(lz_core PRIVATE
  actions/Placeholder.cpp
  actions/ShutdownTimer.cpp
  actions/VolumeControl.cpp
  actions/WebSearch.cpp
)

target_sources(lz_gui PRIVATE
  actions/PlaceholderBinding.cpp
  actions/ShutdownController.cpp
  actions/ShutdownWindow.cpp
  actions/VolumeController.cpp
  actions/WebSearchController.cpp
)
