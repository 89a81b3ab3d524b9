target_sources(lz_core PRIVATE
  app/AvatarHandlers.cpp
)

target_sources(lz_gui PRIVATE
  app/Application.cpp
  app/Translations.cpp
  app/WidgetProbe.cpp
)
