# Files of the monitor module.
target_sources(lz_core PRIVATE
  monitor/MonitorSampling.cpp
  monitor/MonitorStrip.cpp
  monitor/MonitorDocking.cpp
  monitor/WorkingSetTrimmer.cpp
)

target_sources(lz_gui PRIVATE
  monitor/MonitorWindow.cpp
  monitor/MonitorController.cpp
)
