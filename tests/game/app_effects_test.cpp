// The shared effects: praise voices, particle bursts, frame animations, scale wobbles and the
// touch test used by scenes whose objects sit deep in the tree.
#include <gtest/gtest.h>

#include <set>

#include "app/effects.h"
#include "app/globals.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/particles.h"
#include "support/driver.h"
#include "support/test_files.h"

namespace {

// A driver running an empty layer to put things on.
struct Board {
  Driver d;
  // Not an owning pointer: add() hands it back while the scene owns the layer. Moving the scene's
  // unique_ptr into the driver leaves the layer at the same address, so the pointer holds for as
  // long as the driver keeps that scene.
  eng::Layer* layer = nullptr;
  explicit Board(Driver::Options o = {}) : d(std::move(o)) {
    auto scene = std::make_unique<eng::Scene>("Effects_Board");
    layer = scene->add(eng::Layer::make());
    d.start(std::move(scene));
    d.step();
  }
};

TEST(Effects, AppriciationPlaysOneOfTheFivePraiseVoices) {
  Board b;
  const std::set<std::string> voices = {"Appriciation_Well_Done.mp3", "Appriciation_Superb.mp3",
                                        "Appriciation_perfect.mp3", "Appriciation_good_job.mp3",
                                        "Appriciation_fantastic.mp3"};
  std::set<std::string> heard;
  // If the five voices are equally likely, 60 draws miss one of them about 8 times in a million
  // runs, so the set comparison below is in practice steady.
  for (int i = 0; i < 60; ++i) {
    Appriciation();
    // One call adds exactly one sound. The assertion also stops the test before back() could be
    // called on an empty list.
    ASSERT_EQ(b.d.sounds().size(), static_cast<std::size_t>(i + 1));
    heard.insert(b.d.sounds().back());
  }
  EXPECT_EQ(heard, voices);
  for (const auto& p : b.d.audio().effects) EXPECT_FALSE(p.loop);
}

TEST(Effects, ParticleBurstsPlayTheirSoundAndLeaveNoNodeBehind) {
  struct Case {
    bool big;
    float delay;
    const char* file;
    const char* sound;
    float scale;
  };
  // The third row repeats the small burst with no delay, so that even then the burst must not
  // start inside the call itself.
  const Case cases[] = {
      {false, 0.1f, "Tool_Complete.plist", "tool_particle.mp3", 0.6f},
      {true, 0.2f, "PhaseCompleteParticle.plist", "View_Done_Particle.mp3", 1.0f},
      {false, 0.0f, "Tool_Complete.plist", "tool_particle.mp3", 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Board b;
    // Both counts are taken after the board is built and before the first burst, so the board's
    // own nodes are part of the baseline and a node left over by a burst shows as a difference.
    const std::size_t before = Driver::live_nodes();
    const std::size_t children = b.layer->child_count();
    Particle(b.layer, {200, 300}, c.delay, c.big, 2);
    // The burst is picked up as the layer's last child, so nothing else may be added between the
    // call and this line.
    auto* burst = dynamic_cast<eng::ParticleSystem*>(b.layer->children().back());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->file(), c.file);
    EXPECT_EQ(burst->z(), 2);
    EXPECT_FLOAT_EQ(burst->scale(), c.scale);
    EXPECT_FALSE(burst->active());  // waits for its delay
    EXPECT_TRUE(b.d.sounds().empty());
    // Shown on the frame after the delay, where it was asked for.
    b.d.step(static_cast<std::uint64_t>(c.delay * 60.0f + 0.5f) + 1);
    // The step above turns the delay into whole frames at 60 a second and adds one: 0.1 s gives 6
    // + 1 = 7 steps, 0.2 s gives 13 and no delay gives 1.
    EXPECT_EQ(burst->position(), (eng::Vec2{200, 300}));
    EXPECT_EQ(b.d.sounds(), std::vector<std::string>{c.sound});
    // Repeated bursts do not pile up.
    Particle(b.layer, {100, 100}, c.delay, c.big, 2);
    Particle(b.layer, {300, 100}, c.delay, c.big, 2);
    // The duration is read before time moves on, because the burst is gone from the layer
    // afterwards and the pointer must not be used again. A negative duration counts as zero, which
    // leaves a wait of at least 4 s.
    b.d.advance(std::max(0.0f, burst->duration()) + 4.0);
    EXPECT_EQ(b.layer->child_count(), children);
    EXPECT_EQ(Driver::live_nodes(), before);
    // One sound for the first burst and one for each of the two repeats.
    EXPECT_EQ(b.d.sounds().size(), 3u);
  }
}

TEST(Effects, FrameAnimationsSkipMissingFrames) {
  Temp_Folder pics;
  // Frames 1, 2 and 4 exist (of different widths, so the picture shown can be told by its size
  // too); 3 and 5 are missing.
  pics.write_png("TSTFRM_Step_1.png", 10, 4);
  pics.write_png("TSTFRM_Step_2.png", 20, 4);
  pics.write_png("TSTFRM_Step_4.png", 40, 4);
  pics.write_png("TSTFRM_Start.png", 8, 8);
  struct Case {
    bool reverse;
    int times;
    std::vector<std::string> seen;  // picture at each 0.25 s frame after the delay
    std::string last;
  };
  const Case cases[] = {
      {false, 1, {"TSTFRM_Step_1.png", "TSTFRM_Step_2.png", "TSTFRM_Step_4.png"}, "TSTFRM_Step_4.png"},
      {true, 1, {"TSTFRM_Step_4.png", "TSTFRM_Step_2.png", "TSTFRM_Step_1.png"}, "TSTFRM_Step_1.png"},
      {false,
       2,
       {"TSTFRM_Step_1.png", "TSTFRM_Step_2.png", "TSTFRM_Step_4.png", "TSTFRM_Step_1.png",
        "TSTFRM_Step_2.png", "TSTFRM_Step_4.png"},
       "TSTFRM_Step_4.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reverse " << c.reverse << " times " << c.times);
    Driver::Options o;
    // The folder declared at the top outlives each board, so the pictures stay on disk while the
    // sprite switches between them.
    o.extra_resource_paths = {pics.path()};
    Board b(o);
    eng::Sprite* s = b.layer->add(eng::Sprite::make("TSTFRM_Start.png"));
    if (c.reverse)
      Reverse_Frame_Animation(s, 0.5f, 1, 5, "TSTFRM_Step_", c.times, 0.25f);
    else
      Frame_Animation_WO_SOUND(s, 0.5f, 1, 5, "TSTFRM_Step_", c.times, 0.25f);
    b.d.advance(0.4);
    EXPECT_EQ(s->picture(), "TSTFRM_Start.png");  // still waiting
    b.d.advance(0.2);                             // 0.6 s: first frame
    // Pictures change at 0.5, 0.75, 1.0 s and so on, and the samples fall at 0.6, 0.85, 1.1 s,
    // each 0.1 s into its slot. A missing number takes no time: picture 4 is already up at 1.1 s,
    // in the slot that number 3 would have had. A second round follows without a gap, at 1.25 s.
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(s->picture(), c.seen[i]);
      b.d.advance(0.25);
    }
    // Well past the end, the last picture played stays; the starting one is not put back.
    b.d.advance(1.0);
    EXPECT_EQ(s->picture(), c.last);
    EXPECT_FALSE(s->is_running_action());
    EXPECT_TRUE(b.d.sounds().empty());
  }

  // None of the numbers present: the sprite keeps its picture.
  Driver::Options o;
  o.extra_resource_paths = {pics.path()};
  Board b(o);
  eng::Sprite* s = b.layer->add(eng::Sprite::make("TSTFRM_Start.png"));
  Frame_Animation_WO_SOUND(s, 0.2f, 6, 9, "TSTFRM_Step_", 4, 0.1f);
  // Four rounds of four pictures at 0.1 s after a 0.2 s delay would end at 1.8 s, so 3 s is enough
  // for whatever was started to finish.
  b.d.advance(3.0);
  EXPECT_EQ(s->picture(), "TSTFRM_Start.png");
  EXPECT_FALSE(s->is_running_action());
}

TEST(Effects, ScaleInOutAndJellyWobbleAroundTheStartingScale) {
  Board b;
  eng::Node* pulse = b.layer->add(std::make_unique<eng::Node>());
  pulse->set_scale(0.6f, 0.8f);
  Scale_In_out(pulse, 0.5f, 2);
  // The delay, then the 0.3 s shrinking half of the first pulse. Each axis loses a fixed 0.05
  // rather than a share of its scale: 0.6 becomes 0.55 and 0.8 becomes 0.75.
  b.d.advance(0.5 + 0.3);
  EXPECT_NEAR(pulse->scale_x(), 0.55f, 1e-4);
  EXPECT_NEAR(pulse->scale_y(), 0.75f, 1e-4);
  b.d.advance(0.3);
  EXPECT_NEAR(pulse->scale_x(), 0.6f, 1e-4);
  // The second pulse takes another 0.3 s down and 0.3 s up, which ends the action at 1.7 s with
  // the uneven starting scale restored.
  b.d.advance(0.6);
  EXPECT_FALSE(pulse->is_running_action());
  EXPECT_FLOAT_EQ(pulse->scale_x(), 0.6f);
  EXPECT_FLOAT_EQ(pulse->scale_y(), 0.8f);

  eng::Node* jelly = b.layer->add(std::make_unique<eng::Node>());
  jelly->set_scale(1.0f);
  Jelly_effect(jelly, 0.25f, 1);
  // The delay and the first 0.5 s half: x shrinks by 0.05 while y grows by as much. The next half
  // swaps the two.
  b.d.advance(0.25 + 0.5);
  EXPECT_NEAR(jelly->scale_x(), 0.95f, 1e-4);
  EXPECT_NEAR(jelly->scale_y(), 1.05f, 1e-4);
  b.d.advance(0.5);
  EXPECT_NEAR(jelly->scale_x(), 1.05f, 1e-4);
  EXPECT_NEAR(jelly->scale_y(), 0.95f, 1e-4);
  // Then the trailing wait; it ends squashed the other way.
  EXPECT_TRUE(jelly->is_running_action());
  b.d.advance(0.3);
  EXPECT_FALSE(jelly->is_running_action());
  EXPECT_NEAR(jelly->scale_x(), 1.05f, 1e-4);

  // -1 keeps going until the node's actions are stopped.
  eng::Node* forever = b.layer->add(std::make_unique<eng::Node>());
  // Both actions drive the scale of the same node, so its value is not checked; the count of 2
  // shows that neither replaced the other or ran out.
  Scale_In_out(forever, 0.0f, -1);
  Jelly_effect(forever, 0.0f, -1);
  b.d.advance(120.0);
  EXPECT_EQ(forever->running_actions(), 2u);
  forever->stop_all_actions();
  EXPECT_FALSE(forever->is_running_action());
}

// An object directly in the given layer is tested by its scaled box: here 100 x 50 at scale 2, so
// x 100..300 and y 150..250. One deeper down is tested by its plain content size around its
// position in the layer: 40 x 20 around (430, 630), so x 410..450 and y 620..640. Edges count as
// hits in both.
TEST(Effects, ObjectTouchUsesTheBoxOrTheUnscaledRectangleDeeperDown) {
  Board b;
  eng::Layer* space = b.layer;
  eng::Node* direct = space->add(std::make_unique<eng::Node>());
  direct->set_content_size({100, 50});
  direct->set_anchor({0.5f, 0.5f});
  direct->set_position(200, 200);
  direct->set_scale(2.0f);

  eng::Node* holder = space->add(std::make_unique<eng::Node>());
  holder->set_position(400, 600);
  holder->set_scale(3.0f);
  eng::Node* deep = holder->add(std::make_unique<eng::Node>());
  deep->set_content_size({40, 20});
  deep->set_anchor({0.0f, 0.0f});  // ignored: the rectangle is centred on the position
  // The holder's scale applies to the position, 400 + 3 * 10 = 430 and 600 + 3 * 10 = 630, but not
  // to the size of the touch rectangle.
  deep->set_position(10, 10);      // lands at (430, 630) in the layer
  // Rotation and scale are set to show that they leave the rectangle alone: one unit past its edge
  // is already a miss.
  deep->set_rotation(45);
  deep->set_scale(5.0f);

  struct Case {
    eng::Node* object;
    eng::Vec2 point;
    bool hit;
  };
  const Case cases[] = {
      {direct, {200, 200}, true},  {direct, {299, 200}, true},  // scaled box: 200 wide
      {direct, {300, 250}, true},                               // the corner counts
      {direct, {301, 200}, false}, {deep, {430, 630}, true},   {deep, {450, 640}, true},
      {deep, {451, 630}, false},   {deep, {430, 641}, false},  {deep, {410, 620}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(Object_Touch(space, c.object, c.point), c.hit);
  }
}

}  // namespace
