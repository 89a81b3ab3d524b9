target_sources(lz_gui PRIVATE
  app/Application.cpp
  app/SingleInstance.cpp
)
