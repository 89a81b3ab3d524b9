target_sources(lz_gui PRIVATE
  shell/MainWindow.cpp
)
