#pragma once

#include <functional>

namespace lz {

// Whether the panel may hide itself: only when it is not pinned and nothing holds it. Every
// box, menu and window the program opens takes a hold for as long as it is up, so the panel
// stays put while the user works in it; holds nest and count, so a box over a box (or an
// alarm ringing under a menu) releases the panel only when the last one closes. A hold may
// also ask the panel to leave always-on-top, so it does not cover a dialog; the panel is on
// top again when the last such hold ends.
class AutoHide {
 public:
  enum class OnTop { Keep, Drop };
  using SetTopmost = std::function<void(bool topmost)>;
  // Runs a release later: the program lets the mouse watch see every press made so far first,
  // so the click that closed a box or chose a menu item is never taken for a click outside.
  using ReleaseDeferral = std::function<void(std::function<void()> release)>;

  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept : m_owner(other.m_owner), m_onTop(other.m_onTop) { other.m_owner = nullptr; }
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }

    void release();
    bool active() const { return m_owner != nullptr; }

   private:
    friend class AutoHide;
    Hold(AutoHide& owner, OnTop onTop) : m_owner(&owner), m_onTop(onTop) {}
    AutoHide* m_owner = nullptr;
    OnTop m_onTop = OnTop::Keep;
  };

  AutoHide() = default;
  AutoHide(const AutoHide&) = delete;
  AutoHide& operator=(const AutoHide&) = delete;

  [[nodiscard]] Hold hold(OnTop onTop = OnTop::Keep);

  bool enabled() const { return !m_pinned && m_holds == 0; }
  bool pinned() const { return m_pinned; }
  void setPinned(bool pinned) { m_pinned = pinned; }
  int holds() const { return m_holds; }

  // How the panel's always-on-top state is switched; unset in tests that do not care.
  void setTopmostSwitch(SetTopmost setTopmost) { m_setTopmost = std::move(setTopmost); }
  // Unset (in tests and at shutdown), a hold ends at once.
  void setReleaseDeferral(ReleaseDeferral deferral) { m_deferral = std::move(deferral); }

 private:
  void release(OnTop onTop);
  void finishRelease(OnTop onTop);

  bool m_pinned = false;
  int m_holds = 0;
  int m_topmostDrops = 0;
  SetTopmost m_setTopmost;
  ReleaseDeferral m_deferral;
};

}  // namespace lz
