// The bus ride: dodging the cars to the finish, crashing into one, changing lanes, the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "bus_play.h"
#include "engine/ui/label.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "kit/Setting_Panel.h"
#include "levels/bus/BusDriving_View.h"
#include "support/driver.h"

namespace {

using closeup::Count;
using closeup::Finger;
using closeup::In_Order;
using eng::Vec2;
using V = BusDriving_View;

struct BusDriving : bus::Scene_Play<V> {
  BusDriving() : Scene_Play(BDV_Hand, "BusDriving_View") {}

  // The nearest car coming down the bus's lane, still above it (null if none).
  eng::Sprite* Car_Ahead() const {
    eng::Sprite* nearest = nullptr;
    for (int i = 1; i <= v->Car_Count; ++i) {
      eng::Sprite* car = v->Car(i);
      if (!car || !car->visible() || std::fabs(car->x() - v->Driving_Bus->x()) > 1.0f) continue;
      if (car->y() <= v->Driving_Bus->y()) continue;
      if (!nearest || car->y() < nearest->y()) nearest = car;
    }
    return nearest;
  }
  // A drag from the bus towards the other side of the road, as a child steers.
  void Steer_To(int lane) {
    if (v->Lane_Index == lane) return;
    Finger f(d, v);
    f.Down(v->Driving_Bus->position());
    f.Move({lane == 1 ? 120.0f : 520.0f, 200.0f});
    f.Up();
  }
  // Drives until `stop`, keeping out of the way of every car (or, with `crash`, into the next
  // one); returns whether `stop` came before `seconds` ran out.
  bool Drive(const std::function<bool()>& stop, double seconds, bool crash = false) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (stop()) return true;
      if (crash) {
        // Into the lane of the newest car.
        if (eng::Sprite* car = v->Car(v->Car_Count); car && car->y() > 700.0f)
          Steer_To(car->x() < 320.0f ? 1 : 2);
      } else if (eng::Sprite* car = Car_Ahead(); car && car->y() - v->Driving_Bus->y() < 700.0f) {
        Steer_To(3 - v->Lane_Index);
      }
      d.step();
    }
    return stop();
  }
  // Puts the bus in `lane` before the ride starts.
  void Start_In_Lane(int lane) {
    d.advance(0.6);
    Steer_To(lane);
    ASSERT_EQ(v->Lane_Index, lane);
  }
};

// The left lane (1) and the right lane (2) the bus drives in; [0] unused.
constexpr eng::Vec2 kLanes[3] = {{0, 0}, {224, 185}, {425, 185}};

TEST_F(BusDriving, AChildDodgesEveryCarToTheFinish) {
  EXPECT_EQ(Direction, 1);
  EXPECT_TRUE(closeup::Screen_Names(d).empty());
  EXPECT_EQ(v->Driving_Bus->position(), kLanes[v->Lane_Index]);
  // The bar slides in from the left edge; the engine starts at 2 s, the first car at 3 s.
  d.advance(1.1);
  EXPECT_EQ(v->Progress_Panel->name(), "OPEN");
  EXPECT_EQ(v->Progress_Panel->position(), Vec2(53, 489));
  d.advance(1.0);
  EXPECT_EQ(v->Popup_State, 0);
  EXPECT_EQ(d.audio().looping(), std::vector<std::string>{"busrunning_SFX.mp3"});
  d.advance(1.0);
  EXPECT_EQ(v->Car_Count, 1);

  // Twenty cars fill the bar; the twenty-first ends the ride, about 53 s in.
  ASSERT_TRUE(Drive([&] { return v->Game_Complete; }, 60.0));
  EXPECT_NEAR(d.time(), 53.0, 0.1);
  EXPECT_FALSE(v->Game_Over);
  EXPECT_EQ(v->Car_Count, 21);
  EXPECT_EQ(v->Progress_Bar->percentage(), 100.0f);
  EXPECT_TRUE(d.audio().looping().empty());
  for (int i = 1; i <= v->Car_Count; ++i) {
    if (eng::Sprite* car = v->Car(i)) {
      EXPECT_FALSE(car->visible());
    }
  }

  // The finish banner, the bar slides out, then the big burst and the level-complete popup.
  d.advance(1.5);
  EXPECT_EQ(v->Popup_State, 2);
  EXPECT_EQ(v->Progress_Panel->name(), "CLOSE");
  d.advance(1.0);
  EXPECT_EQ(v->Finish_Label->text(), "FINISH");
  EXPECT_NEAR(v->Finish_Label->scale(), 1.0f, 0.01f);
  EXPECT_EQ(v->Finish_Shade->opacity(), 200);
  EXPECT_FALSE(BDV_STN->Complete_Shown);
  d.advance(3.6);
  EXPECT_TRUE(BDV_STN->Complete_Shown);
  EXPECT_TRUE(PopupOpen);
  EXPECT_EQ(d.top_class(), "BusDriving_View");
  EXPECT_EQ(Count(d.sounds(), "CarCrash_SFX.mp3"), 0);
  EXPECT_TRUE(In_Order(d.sounds(), {"PanelIn.mp3", "busrunning_SFX.mp3", "Tap_Button.mp3", "PanelOut.mp3",
                                    "PanelIn.mp3", "View_Done_Particle.mp3"}));
}

TEST_F(BusDriving, ACrashShowsTheFailedPopupWhoseButtonsLeadOn) {
  struct Case {
    const char* name;
    eng::Sprite* V::*button;
    std::string next;
  };
  const std::vector<Case> cases = {
      {"menu", &V::Fail_Menu_Button, "LevelScreen"},
      {"retry", &V::Fail_Retry_Button, "BusDriving_View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const std::size_t start = d.sounds().size();
    ASSERT_TRUE(Drive([&] { return v->Game_Over; }, 10.0, true));
    eng::Sprite* hit = v->Car(v->Car_Count);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->opacity(), 254);
    EXPECT_FALSE(hit->is_running_action());
    EXPECT_TRUE(v->Crash_Particle->active());
    EXPECT_TRUE(d.audio().looping().empty());
    EXPECT_TRUE(In_Order(d.sounds_since(start), {"CarCrash_SFX.mp3", "ohono.mp3"}));
    // The ride stands still: no more road, no more cars, no second crash.
    const float road = v->Road_Tiles[0]->y();
    const int cars = v->Car_Count;
    d.advance(1.4);
    EXPECT_EQ(v->Road_Tiles[0]->y(), road);
    EXPECT_EQ(v->Car_Count, cars);
    EXPECT_EQ(Count(d.sounds_since(start), "CarCrash_SFX.mp3"), 1);
    EXPECT_EQ(v->Popup_State, 0);

    // The failed popup; a touch beside its buttons does nothing.
    d.advance(0.7);
    EXPECT_EQ(v->Popup_State, 2);
    EXPECT_EQ(v->Fail_Shade->opacity(), 200);
    EXPECT_NEAR(v->Fail_Popup->scale(), Item_Scale, 0.001f);
    const std::size_t before = d.sounds().size();
    Tap(v->to_node(v->Fail_Popup->to_world({100, 600})));
    d.advance(0.5);
    EXPECT_EQ(Count(d.sounds_since(before), "Tap_Button.mp3"), 0);
    EXPECT_EQ(d.top_class(), "BusDriving_View");

    d.tap(v->Fail_Popup->to_world((v->*c.button)->position()));
    EXPECT_EQ(Count(d.sounds_since(before), "Tap_Button.mp3"), 1);
    EXPECT_EQ(v->Fail_Shade->opacity(), 0);
    d.advance(1.1);
    EXPECT_EQ(d.scene_history().back(), c.next);
    if (c.next == "BusDriving_View") {
      EXPECT_NE(d.find<V>(), v);
    }
  }
}

TEST_F(BusDriving, TheFingersSideOfTheRoadPicksTheLane) {
  struct Case {
    int from;
    float to_x;
    int lane;
  };
  // From the right lane the bus swings left and straight back unless the finger is left of 234.
  const std::vector<Case> cases = {
      {2, 415, 2}, {2, 300, 2}, {2, 234, 2}, {2, 233, 1}, {2, 100, 1},
      {2, 600, 2}, {1, 233, 1}, {1, 234, 2}, {1, 600, 2}, {1, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from lane " << c.from << " to x " << c.to_x);
    Restart();
    Start_In_Lane(c.from);
    d.advance(0.1);
    Finger f(d, v);
    f.Down({320, 300});
    EXPECT_EQ(v->Lane_Reference, kLanes[c.from]);
    f.Move({c.to_x, 300});
    EXPECT_EQ(v->Lane_Index, c.lane);
    EXPECT_EQ(v->Driving_Bus->position(), kLanes[c.lane]);
    f.Up();
  }
}

TEST_F(BusDriving, ALaneChangeLocksTheOtherMovesOfItsStep) {
  Start_In_Lane(1);
  d.advance(0.1);
  Finger f(d, v);
  const std::size_t before = d.sounds().size();
  f.Down({300, 300});
  EXPECT_EQ(Count(d.sounds_since(before), "Tap_Button.mp3"), 1);
  // Right, then straight back left within one step: the second move meets the lock.
  f.Queue_Move({500, 300});
  f.Queue_Move({100, 300});
  d.step();
  EXPECT_EQ(v->Lane_Index, 2);
  // By the next step the lock is gone.
  EXPECT_FALSE(v->Driving_Bus->is_running_action());
  f.Move({100, 300});
  EXPECT_EQ(v->Lane_Index, 1);
  f.Up();
  // Each new touch measures from the bus's lane again.
  f.Down({600, 300});
  EXPECT_EQ(v->Lane_Reference, kLanes[1]);
  f.Up();
}

TEST_F(BusDriving, TheRoadScrollsTwelveAFrameWithoutGapsAndStopsUnderAPopup) {
  d.advance(0.1);
  std::vector<float> last;
  for (eng::Sprite* t : v->Road_Tiles) last.push_back(t->y());
  std::uint64_t last_step = d.steps();
  int wraps = 0;
  // Checked at every step of a ride that keeps clear of the cars.
  auto road_ok = [&] {
    const float frames = static_cast<float>(d.steps() - last_step);
    for (std::size_t k = 0; k < last.size(); ++k) {
      const float y = v->Road_Tiles[k]->y();
      if (y > last[k]) {
        ++wraps;
      } else {
        EXPECT_FLOAT_EQ(last[k] - y, 12.0f * frames);
      }
      last[k] = y;
    }
    last_step = d.steps();
    // Every point of the screen lies on some tile.
    std::vector<std::pair<float, float>> spans;
    for (eng::Sprite* t : v->Road_Tiles) spans.push_back({t->y() - 850.0f, t->y() + 850.0f});
    std::sort(spans.begin(), spans.end());
    float covered = spans.front().first;
    EXPECT_LE(covered, 0.0f);
    for (const auto& span : spans) {
      EXPECT_LE(span.first, covered) << "a gap in the road";
      covered = std::max(covered, span.second);
    }
    EXPECT_GE(covered, 1136.0f);
    return ::testing::Test::HasFailure();
  };
  EXPECT_FALSE(Drive(road_ok, 40.0));
  EXPECT_GE(wraps, 8);
  // Under the settings popup neither the road nor the car count moves; cars on their way go on.
  ASSERT_FALSE(v->Game_Over);
  BDV_STN->Open_Setting_Popup();
  d.step();
  ASSERT_TRUE(PopupOpen);
  eng::Sprite* car = nullptr;
  for (int i = v->Car_Count; i >= 1 && !car; --i) car = v->Car(i);
  const float road = v->Road_Tiles[0]->y();
  const int cars = v->Car_Count;
  const float car_y = car ? car->y() : 0.0f;
  d.advance(3.0);
  EXPECT_EQ(v->Road_Tiles[0]->y(), road);
  EXPECT_EQ(v->Car_Count, cars);
  if (car && v->Car(car->tag())) {
    EXPECT_LT(car->y(), car_y);
  }
}

}  // namespace
