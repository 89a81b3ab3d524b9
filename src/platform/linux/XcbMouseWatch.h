#pragma once

#include <QObject>

#include "platform/MouseWatch.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace lz {

// XInput 2 raw button events on the root window: every press reaches us wherever the pointer
// is and whoever has the grab, so quick clicks are never missed.
class XcbMouseWatch final : public QObject, public MouseWatch {
  Q_OBJECT
 public:
  XcbMouseWatch() = default;
  ~XcbMouseWatch() override;
  [[nodiscard]] bool start(Handler handler) override;
  void sync() override;

 private:
  void drainEvents();

  xcb_connection_t* m_connection = nullptr;
  std::uint32_t m_root = 0;
  std::uint8_t m_xinputOpcode = 0;
  QSocketNotifier* m_notifier = nullptr;
  Handler m_handler;
};

}  // namespace lz
