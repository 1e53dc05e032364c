// The HUD's corner buttons stay on the screen whatever its shape, in all four layouts.
#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/globals.h"
#include "engine/core/layer.h"
#include "kit/Setting_Panel.h"
#include "support/driver.h"

namespace {

TEST(HudCorners, StayOnTheScreenWhateverItsShape) {
  const eng::Size screens[] = {{640, 1136}, {1080, 1920}, {1080, 2340}, {1536, 2048}, {1200, 1200}};
  for (eng::Size screen : screens) {
    for (int direction = 1; direction <= 4; ++direction) {
      SCOPED_TRACE(std::to_string(static_cast<int>(screen.w)) + "x" +
                   std::to_string(static_cast<int>(screen.h)) + " layout " + std::to_string(direction));
      Driver::Options o;
      o.device = screen;
      Driver d(o);
      Application::Fit_Screen(screen);
      // A compensated scene layer holding its HUD with the inverse scale, as every scene does.
      auto scene = std::make_unique<eng::Scene>("Layout");
      eng::Layer* layer = scene->add(eng::Layer::make());
      layer->set_scale(Max_ScaleX, Max_ScaleY);
      Direction = direction;
      Setting_Panel* hud = layer->add(Setting_Panel::create(), 3);
      hud->set_scale(1.0f / Max_ScaleX, 1.0f / Max_ScaleY);
      d.start(std::move(scene));
      d.advance(0.1);
      for (const eng::Node* b : {static_cast<const eng::Node*>(hud->Settings_Btn),
                                 static_cast<const eng::Node*>(hud->Level_Btn)}) {
        const eng::Rect box = b->world_box();
        // Round on the screen: as many pixels across as down.
        EXPECT_NEAR(box.size.w * screen.w / 640.0f, box.size.h * screen.h / 1136.0f, 1.0f);
        EXPECT_GE(box.min_x(), 0.0f);
        EXPECT_LE(box.max_x(), 640.0f);
        EXPECT_GE(box.min_y(), 0.0f);
        EXPECT_LE(box.max_y(), 1136.0f);
      }
    }
  }
}

}  // namespace
