#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace lz::tools {

// A resident tool lets go of its global keys while the panel's key dialog records a key, so
// the chord pressed there reaches the dialog even when it is one of the tool's keys. The keys
// come back on "--keys-on", or as soon as the asking program has ended: a panel that crashed
// mid-recording never leaves the tool without its keys.
class KeyPause : public QObject {
 public:
  // `suspend` gives the keys back (true) or takes them again (false).
  explicit KeyPause(std::function<void(bool)> suspend, QObject* parent = nullptr);

  // Acts on "--keys-off PID" and "--keys-on" in a message; true when it held one of them.
  bool handle(const QStringList& message);
  bool paused() const { return m_asker != 0; }

 private:
  void resume();

  std::function<void(bool)> m_suspend;
  QTimer m_watch;
  qint64 m_asker = 0;
};

}  // namespace lz::tools
