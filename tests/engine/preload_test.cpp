// A scene's pictures are handed to the backend to read ahead when the scene comes: those shown
// first, in drawing order, with the size they are drawn at, then those that may show later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"
#include "engine/ui/image_button.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

class PreloadRecorder : public HeadlessBackend {
 public:
  void preload(const std::vector<PictureUse>& pictures) override { calls.push_back(pictures); }
  std::vector<std::vector<PictureUse>> calls;
};

TEST(Preload, AComingSceneHandsOverItsPicturesShownFirstWithTheirDrawnSize) {
  test::TempDir dir;
  test::write_png_header(dir.file("room.png"), 800, 1200);
  test::write_png_header(dir.file("page.png"), 1800, 2700);
  test::write_png_header(dir.file("popup.png"), 300, 200);
  test::write_png_header(dir.file("button.png"), 100, 100);
  test::write_png_header(dir.file("button_down.png"), 100, 100);
  auto owned = std::make_unique<PreloadRecorder>();
  PreloadRecorder* backend = owned.get();
  EngineConfig config;
  config.resource_paths.push_back(dir.str());
  Engine engine(std::move(owned), config);

  auto make = [] {
    auto scene = std::make_unique<Scene>("Room");
    Layer* layer = scene->add(Layer::make());
    layer->add(Sprite::make("room.png"))->set_position(320, 568);
    Sprite* page = layer->add(Sprite::make("page.png"));
    page->set_scale(0.28f);
    page->set_position(320, 568);
    page->set_rotation(30.0f);  // turned: still the size it is drawn at along its own sides
    Sprite* popup = layer->add(Sprite::make("popup.png"));
    popup->set_visible(false);
    layer->add(ImageButton::make("button.png", "button_down.png"))->set_position(100, 100);
    // Drawn twice, at two sizes: the larger counts.
    Sprite* small = layer->add(Sprite::make("room.png"));
    small->set_scale(0.1f);
    return scene;
  };
  engine.stage().run_first(make());
  ASSERT_EQ(backend->calls.size(), 1u);
  const std::vector<PictureUse>& uses = backend->calls[0];
  ASSERT_EQ(uses.size(), 5u);
  EXPECT_EQ(uses[0].name, "room.png");
  EXPECT_NEAR(uses[0].drawn.w, 800.0f, 0.01f);
  EXPECT_NEAR(uses[0].drawn.h, 1200.0f, 0.01f);
  EXPECT_EQ(uses[1].name, "page.png");
  EXPECT_NEAR(uses[1].drawn.w, 504.0f, 0.05f);
  EXPECT_NEAR(uses[1].drawn.h, 756.0f, 0.05f);
  EXPECT_EQ(uses[2].name, "button.png");
  EXPECT_NEAR(uses[2].drawn.w, 100.0f, 0.01f);
  EXPECT_EQ(uses[3].name, "popup.png");
  EXPECT_EQ(uses[3].drawn, (Size{0, 0}));
  EXPECT_EQ(uses[4].name, "button_down.png");
  EXPECT_EQ(uses[4].drawn, (Size{0, 0}));

  // The next scene is handed over when it replaces this one, before its transition is drawn.
  auto next = std::make_unique<Scene>("Next");
  next->add(Sprite::make("popup.png"))->set_scale(2.0f);
  engine.stage().replace(std::move(next), Transition::Fade, 0.5f);
  ASSERT_EQ(backend->calls.size(), 2u);
  ASSERT_EQ(backend->calls[1].size(), 1u);
  EXPECT_NEAR(backend->calls[1][0].drawn.w, 600.0f, 0.01f);
  EXPECT_NEAR(backend->calls[1][0].drawn.h, 400.0f, 0.01f);
}

}  // namespace
}  // namespace eng
