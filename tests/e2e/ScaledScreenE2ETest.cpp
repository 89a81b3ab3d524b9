// The panel on a 200 % screen (QT_SCALE_FACTOR=2 on a 2560 × 1600 X server of its own): the X
// server and xdotool count device pixels, the program's widgets logical ones.
#include "e2e/DesktopSession.h"
#include "support/OwnDisplay.h"

namespace lz::e2e {
namespace {

constexpr int kScale = 2;

class ScaledPanelE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok()) << "no 2560 x 1600 X server";
    session.setEnvironment("QT_SCALE_FACTOR", std::to_string(kScale));
  }
  void TearDown() override {
    if (HasFailure()) std::cout << session.describe() << std::endl;
  }

  // A spot of a control given as fractions of its size, in the device pixels xdotool uses.
  std::optional<Point> deviceSpot(const std::string& control, double fx, double fy) {
    const auto w = session.widget(control);
    if (!w || !w->visible) return std::nullopt;
    return Point{static_cast<int>((w->rect.x + w->rect.w * fx) * kScale),
                 static_cast<int>((w->rect.y + w->rect.h * fy) * kScale)};
  }

  lz::testing::OwnDisplay display{2560, 1600};
  DesktopSession session;
};

TEST_F(ScaledPanelE2E, ClicksOnEveryPartOfThePanelKeepItShownAndAClickBesideItHidesIt) {
  ASSERT_TRUE(session.start());
  const Rect panel = session.panelGeometry();
  const auto main = session.widget("MainWindow");
  ASSERT_TRUE(main);
  ASSERT_NEAR(panel.w, main->rect.w * kScale, kScale) << "the program does not run scaled";

  struct Spot {
    const char* what;
    std::optional<Point> at;
  };
  const Spot spots[] = {
      {"the web search box", deviceSpot("WebSearchEdit", 0.5, 0.5)},
      {"the right end of the item list", deviceSpot("ItemList", 0.97, 0.97)},
      {"the end of the tab bar", deviceSpot("WorkspaceTabs", 0.98, 0.3)},
      {"the band under the buttons", deviceSpot("BottomBar", 0.5, 0.5)},
      {"the bottom right corner", Point{panel.x + panel.w - 3, panel.y + panel.h - 3}},
      {"the bottom left corner", Point{panel.x + 3, panel.y + panel.h - 3}},
  };
  for (const Spot& spot : spots) {
    ASSERT_TRUE(spot.at) << spot.what << " is not shown";
    session.click(*spot.at);
    EXPECT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 800))
        << "a click on " << spot.what << " hid the panel";
    if (!session.panelShown()) {
      session.middleClick(session.freeSpot());
      ASSERT_TRUE(session.waitPanelShown(true));
    }
  }
  // The watch still sees clicks that are outside.
  const Point beside{panel.x > 1280 ? 40 : 2520, 1560};
  session.click(beside);
  EXPECT_TRUE(session.waitPanelShown(false)) << "a click beside the panel left it shown";
}

}  // namespace
}  // namespace lz::e2e
