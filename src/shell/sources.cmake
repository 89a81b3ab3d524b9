target_sources(lz_core PRIVATE
  shell/AutoHide.cpp
  shell/ColourStyle.cpp
  shell/DesktopIntegration.cpp
  shell/HotkeyDispatch.cpp
  shell/MainWindowLayout.cpp
  shell/MenuItems.cpp
  shell/Panel.cpp
)

target_sources(lz_gui PRIVATE
  shell/ItemListView.cpp
  shell/MainWindow.cpp
  shell/MainWindowPanel.cpp
  shell/MenuBuilder.cpp
  shell/PanelLabel.cpp
  shell/PanelStyle.cpp
  shell/PictureButton.cpp
  shell/StylePictures.cpp
)
