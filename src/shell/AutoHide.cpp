/*
 * Counts holds and topmost drops for AutoHide. A Hold releases through its owner, possibly later
 * through the deferral, and the first and last Drop hold switch always-on-top off and on.
 */
#include "shell/AutoHide.h"

namespace lz {

AutoHide::Hold& AutoHide::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    m_owner = other.m_owner;
    m_onTop = other.m_onTop;
    other.m_owner = nullptr;
  }
  return *this;
}

void AutoHide::Hold::release() {
  if (!m_owner) return;
  AutoHide* owner = m_owner;
  m_owner = nullptr;
  // Clearing m_owner first makes a second release or the destructor do nothing.
  owner->release(m_onTop);
}

AutoHide::Hold AutoHide::hold(OnTop onTop) {
  ++m_holds;
  // The post-increment means only the first Drop hold turns topmost off.
  if (onTop == OnTop::Drop && m_topmostDrops++ == 0 && m_setTopmost) m_setTopmost(false);
  return Hold(*this, onTop);
}

void AutoHide::release(OnTop onTop) {
  if (m_deferral)
    m_deferral([this, onTop] { finishRelease(onTop); });
  else
    finishRelease(onTop);
}

void AutoHide::finishRelease(OnTop onTop) {
  --m_holds;
  if (onTop == OnTop::Drop && --m_topmostDrops == 0 && m_setTopmost) m_setTopmost(true);
}

}  // namespace lz
