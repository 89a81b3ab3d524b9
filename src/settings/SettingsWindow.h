#pragma once

#include <QPixmap>
#include <QWidget>

#include "settings/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lz {

// SettingsWindow ("系统设置"): every control under its identifier, at its design geometry.
// It only shows values and reports the user's actions; SettingsController decides.
class SettingsWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 209;
  static constexpr int kHeight = 249;

  explicit SettingsWindow(QWidget* owner);

  void showValues(const SettingsFormValues& values);
  SettingsFormValues values() const;

  // Background of the window, its group boxes and check boxes; the style pictures of its
  // three picture buttons; frames in the style's skin colour.
  void applyColours(int styleIndex);
  void setTransparencyStep(int step);

  void setBrowserPath(const QString& path);
  void setRingFile(const QString& path);

 signals:
  void styleSelected(int item);
  void transparencySelected(int item);
  void browseBrowserClicked();
  void browseRingClicked();
  void saveClicked();
  void updateCheckClicked();
  void hotkeysClicked();
  // The window is closing (close box, Esc, or after a save).
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls();
  void followDefaultBrowserCheck();

  QGroupBox* m_browserGroup = nullptr;
  QGroupBox* m_otherGroup = nullptr;
  QLineEdit* m_browserPath = nullptr;
  QPushButton* m_browseBrowser = nullptr;
  QCheckBox* m_autorun = nullptr;
  QCheckBox* m_defaultBrowser = nullptr;
  QLineEdit* m_ringFile = nullptr;
  QPushButton* m_browseRing = nullptr;
  QComboBox* m_transparency = nullptr;
  QCheckBox* m_memoTab = nullptr;
  QCheckBox* m_searchTab = nullptr;
  QCheckBox* m_defaultRing = nullptr;
  QCheckBox* m_playMusic = nullptr;
  QComboBox* m_style = nullptr;
  QPushButton* m_updateCheck = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_hotkeys = nullptr;
};

}  // namespace lz
