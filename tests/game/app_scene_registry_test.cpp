// Scenes by class name, and the stand-in a player meets where a scene is not built yet.
#include <gtest/gtest.h>

#include "app/Stand_In_Scene.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/ui/image_button.h"
#include "engine/ui/label.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "support/driver.h"

namespace {

const char* kUnbuilt = "Not_Yet_Built_View";

TEST(SceneRegistry, EveryScreenOfTheRunIsRegistered) {
  Driver d;
  for (const char* name : {"Loading_Screen", "MainScreen", "LevelScreen"})
    EXPECT_TRUE(Has_Scene(name)) << name;
  EXPECT_FALSE(Has_Scene(kUnbuilt));
  // Registering again replaces, never duplicates.
  const std::size_t count = Registered_Scenes().size();
  // The count is compared with its own earlier value, not with a fixed number, so names added to
  // the registry elsewhere do not disturb the test.
  Register_All_Scenes();
  EXPECT_EQ(Registered_Scenes().size(), count);
}

TEST(SceneRegistry, FailingFactoryFallsBackToAStandIn) {
  Driver d;
  Register_Scene("Broken_View", [] { return std::unique_ptr<eng::Scene>(); });
  d.start("Broken_View");
  d.step();
  EXPECT_EQ(d.top_class(), "Broken_View");
  EXPECT_NE(d.find<Stand_In_Scene>(), nullptr);
}

// A screen whose layer cannot be built.
struct Unbuildable_Layer : eng::Layer {
  // Here the failure sits one level lower than a null factory: the factory runs, and it is the
  // layer inside the scene that refuses.
  bool init() { return false; }
  static std::unique_ptr<Unbuildable_Layer> create() { return Create_Of<Unbuildable_Layer>(); }
};

TEST(SceneRegistry, ALayerThatCannotBeBuiltShowsTheStandInNotAnEmptyScreen) {
  Driver d;
  Register_Scene("Unbuildable_View", [] { return Scene_Of<Unbuildable_Layer>("Unbuildable_View"); });
  d.start("Unbuildable_View");
  d.step();
  EXPECT_EQ(d.top_class(), "Unbuildable_View");
  EXPECT_NE(d.find<Stand_In_Scene>(), nullptr);
}

// Numbered picture names come out whole, however long the name.
TEST(SceneHelpers, NumberedNamesAreNeverCut) {
  EXPECT_EQ(Numbered("BISCV_Dirt_%d.png", 3), "BISCV_Dirt_3.png");
  EXPECT_EQ(Numbered_Pair("CA_EyeParts_%d_%d.png", 2, 13), "CA_EyeParts_2_13.png");
  // The result is 300 + 7 = 307 characters, too long for a 256-byte buffer.
  const std::string long_format = std::string(300, 'x') + "_%d.png";
  EXPECT_EQ(Numbered(long_format.c_str(), 12), std::string(300, 'x') + "_12.png");
}

TEST(StandIn, NamesTheSceneAndLeadsHomeByButtonOrBackKey) {
  for (bool by_button : {true, false}) {
    SCOPED_TRACE(by_button ? "home button" : "back key");
    Driver d;
    d.start(kUnbuilt);
    d.step();
    EXPECT_EQ(d.top_class(), kUnbuilt);
    Stand_In_Scene* s = d.find<Stand_In_Scene>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Shown_Class(), kUnbuilt);
    EXPECT_EQ(s->Name_Label->text(), kUnbuilt);
    EXPECT_EQ(s->Soon_Label->text(), "coming soon");
    EXPECT_TRUE(s->Home_Btn->visible_in_tree());
    if (by_button)
      d.tap(s->Home_Btn);
    else
      d.press_back();
    // Pressed before any time passes, so the first request to leave is still under way. The
    // single-entry stack below shows that the second press neither stacks another scene nor closes
    // the one being opened.
    d.press_back();  // a second press while leaving changes nothing
    d.advance(1.0);
    EXPECT_EQ(d.top_class(), "LevelScreen");
    EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"LevelScreen"});
  }
}

TEST(StandIn, HomeFromAPushedStandInLeavesTheHubToo) {
  Driver d;
  d.start("MainScreen");
  d.step();
  d.stage().push(Make_Scene(kUnbuilt));
  d.step();
  // Confirms that the hub really lies underneath; without it the final check would not tell
  // replacing the whole stack from replacing its top.
  ASSERT_EQ(d.scene_stack(), (std::vector<std::string>{"MainScreen", kUnbuilt}));
  d.tap(d.find<Stand_In_Scene>()->Home_Btn);
  d.advance(1.0);
  EXPECT_EQ(d.scene_stack(), std::vector<std::string>{"LevelScreen"});
}

}  // namespace
