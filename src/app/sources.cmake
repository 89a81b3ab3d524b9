target_sources(lz_core PRIVATE
  app/AvatarHandlers.cpp
  app/RunFolder.cpp
)

target_sources(lz_gui PRIVATE
  app/Application.cpp
  app/Translations.cpp
  app/WidgetProbe.cpp
)
