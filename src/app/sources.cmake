target_sources(lz_core PRIVATE
  app/ToolCleanup.cpp
)

target_sources(lz_gui PRIVATE
  app/Application.cpp
  app/SingleInstance.cpp
  app/WidgetProbe.cpp
)
