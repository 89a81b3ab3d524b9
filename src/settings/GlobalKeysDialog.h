#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "settings/GlobalKeys.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace lz {

class Ui;

// "全局快捷键": lists every global key with its action; a key can be recorded anew, switched
// off or set back to its default. OK refuses conflicting or unusable keys, otherwise hands
// the table to `accept` and closes when that succeeds. While "请按键…" waits, `recording`
// is told true (the panel and its tools let go of their keys, so any chord reaches the dialog)
// and false again however the recording ends.
class GlobalKeysDialog : public QDialog {
  Q_OBJECT
 public:
  // Returns false when the choice could not be kept (it has reported why).
  using AcceptKeys = std::function<bool(const GlobalKeyTable&)>;

  GlobalKeysDialog(const GlobalKeyTable& keys, Ui& ui, AcceptKeys accept, QWidget* parent,
                   std::function<void(bool)> recording = {});
  ~GlobalKeysDialog() override;

  void done(int result) override;

  const GlobalKeyTable& keys() const { return m_keys; }
  bool recording() const { return m_recordingRow >= 0; }

  // The Windows virtual-key code of a Qt key, 0 for keys a global key cannot use.
  static int virtualKeyOf(int qtKey);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showKeys();
  void startRecording();
  void stopRecording();
  void switchOff();
  void restoreDefaults();
  void tryAccept();
  int selectedRow() const;

  GlobalKeyTable m_keys;
  Ui& m_ui;
  AcceptKeys m_accept;
  std::function<void(bool)> m_recordingHook;
  QTableWidget* m_table = nullptr;
  QLabel* m_hint = nullptr;
  QPushButton* m_record = nullptr;
  int m_recordingRow = -1;
};

}  // namespace lz
