// The pictures as the scenes show them: each test builds a scene through the test driver, reads
// the generated PNGs back and asks what is drawn at the places the scene means (a drop on the
// child, a slice on the bread, a number inside its disc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/sprite.h"
#include "engine/platform/files.h"
#include "engine/ui/label.h"
#include "engine/ui/particles.h"
#include "levels/bedtime/Sleeping_View.h"
#include "levels/breakfast/BreakFast_View.h"
#include "levels/breakfast/Sandwich_View.h"
#include "levels/cafeteria/Cafeteria.h"
#include "levels/cafeteria/Juice_View.h"
#include "levels/morning/Bathroom_View.h"
#include "levels/morning/Bathzoom_View.h"
#include "levels/morning/Toiletzoom_View.h"
#include "levels/ready/DressUp_View.h"
#include "levels/ready/Redy_View.h"
#include "minigames/Dot_Connect.h"
#include "minigames/FindTheDifferent.h"
#include "screens/Loading_Screen.h"
#include "support/driver.h"

namespace {

using eng::Sprite;
using eng::Vec2;

// Generated pictures, decoded once.
const eng::Image& Picture(const std::string& name) {
  static std::map<std::string, eng::Image> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto img = eng::load_png(std::string(TB_ASSET_DIR) + "/" + name);
    it = cache.emplace(name, img ? std::move(*img) : eng::Image{}).first;
  }
  return it->second;
}

// Alpha of a sprite's picture at a point in its own coordinates (origin at the lower left).
int Alpha_Local(const Sprite* s, Vec2 local) {
  const eng::Image& img = Picture(s->picture());
  const int x = static_cast<int>(std::floor(local.x)), y = img.h - 1 - static_cast<int>(std::floor(local.y));
  if (img.w == 0 || x < 0 || y < 0 || x >= img.w || y >= img.h) return 0;
  return img.at(x, y)[3];
}

// Whether the sprite's picture is drawn (nearly opaque) at a point of the design space.
bool Drawn_At(const Sprite* s, Vec2 world) { return Alpha_Local(s, s->to_node(world)) > 128; }

bool Any_Drawn_At(std::initializer_list<const Sprite*> sprites, Vec2 world) {
  for (const Sprite* s : sprites)
    if (Drawn_At(s, world)) return true;
  return false;
}

// The design-space points where a sprite's picture is drawn, every `step` pixels.
std::vector<Vec2> Drawn_Points(const Sprite* s, int step = 3) {
  std::vector<Vec2> out;
  const eng::Image& img = Picture(s->picture());
  for (int y = 0; y < img.h; y += step)
    for (int x = 0; x < img.w; x += step)
      if (img.at(x, y)[3] > 128)
        out.push_back(s->to_world({static_cast<float>(x) + 0.5f, static_cast<float>(img.h - 1 - y) + 0.5f}));
  return out;
}

// The drawn part of a sprite as a box in the design space.
eng::Rect Drawn_Box(const Sprite* s) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vec2 p : Drawn_Points(s, 1)) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

template <class View>
View* Start(Driver& d, const char* scene) {
  d.start(scene);
  return d.find<View>();
}

// Text measured with the game's own font files, the way the desktop program draws it.
float Text_Width(const std::string& font, float size, const std::string& text) {
  static std::unique_ptr<eng::SdlBackend> backend = [] {
    eng::SdlBackendConfig bc;
    bc.headless = true;
    std::string why;
    auto b = eng::SdlBackend::make(std::move(bc), &why);
    // Without an engine the backend reads the game's fonts from the asset folder itself.
    static const eng::FolderSource assets(std::vector<std::string>{TB_ASSET_DIR});
    if (b) b->set_files(&assets);
    return b;
  }();
  if (!backend) return -1;
  eng::TextStyle style;
  style.font = font;
  style.size = size;
  return backend->text_size(font, style, text).w;
}

// ---- the morning ----------------------------------------------------------------------------

// After the bath 18 drops lie on the wet child, from the head to the feet, and drip 20 units down
// and back; wherever a drop is in its drip, it is on the child.
TEST(MorningArt, EveryTowelDropLiesOnTheWetChild) {
  Driver d;
  auto* view = Start<Bathroom_View>(d, "Bathroom_View");
  ASSERT_NE(view, nullptr);
  const Vec2 drops[] = {{222, 713}, {282, 756}, {341, 731}, {395, 712}, {303, 492}, {224, 484},
                        {184, 415}, {145, 353}, {381, 483}, {424, 412}, {462, 353}, {276, 426},
                        {342, 428}, {307, 367}, {250, 247}, {365, 267}, {354, 183}, {248, 160}};
  for (int i = 0; i < 18; ++i) {
    for (float drip : {0.0f, -10.0f, -20.0f}) {
      const Vec2 at = view->to_world({drops[i].x, drops[i].y + drip});
      EXPECT_TRUE(Any_Drawn_At({view->Char_Body, view->Char_Head, view->Char_Eye_Whites}, at))
          << "drop " << i << " at (" << drops[i].x << ", " << drops[i].y + drip << ") is beside the child";
    }
  }
}

// The child's own hand waits behind him for the lather step: however the head rocks (1 to 4
// degrees), no finger shows past the head or the body.
TEST(MorningArt, TheLatheringHandWaitsHiddenBehindTheChild) {
  Driver d;
  auto* view = Start<Bathzoom_View>(d, "Bathzoom_View");
  ASSERT_NE(view, nullptr);
  for (float rock : {1.0f, 3.0f, 4.0f}) {
    view->Char_Head->stop_all_actions();
    view->Char_Head->set_rotation(rock);
    int showing = 0;
    const std::vector<Vec2> hand = Drawn_Points(view->Bath_Hand);
    ASSERT_FALSE(hand.empty());
    for (Vec2 p : hand)
      if (!Any_Drawn_At({view->Char_Body, view->Char_Head}, p)) ++showing;
    EXPECT_EQ(showing, 0) << "at " << rock << " degrees " << showing << " of " << hand.size()
                          << " hand points show past the child";
  }
}

// ---- breakfast ------------------------------------------------------------------------------

// Each slice of the four-piece layers lies wholly on the layer below it: its middle and its rim
// (a 36-unit circle, the slice at its scale) are over bread, cheese or the cabbage leaf.
TEST(BreakfastArt, EverySliceLiesOnTheSandwich) {
  Driver d;
  auto* view = Start<Sandwich_View>(d, "Sandwich_View");
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* layer;
    std::vector<Vec2> spots;
    std::vector<int> under;  // the layers (steps) it lies on
  };
  const Case cases[] = {
      {"cucumber", {{325.12f, 322.24f}, {441.17f, 391.36f}, {305.49f, 418.67f}, {189.44f, 348.69f}}, {0, 1}},
      {"tomato", {{318.29f, 336.75f}, {438.61f, 408.43f}, {300.37f, 422.08f}, {180.91f, 366.61f}}, {0, 1}},
      {"onion", {{318.29f, 358.93f}, {430.08f, 435.73f}, {301.23f, 463.89f}, {191.15f, 395.63f}}, {4}},
  };
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < c.spots.size(); ++k) {
      for (int a = -1; a < 8; ++a) {
        Vec2 p = c.spots[k];
        if (a >= 0) p += Vec2{36.0f * std::cos(a * 0.785398f), 36.0f * std::sin(a * 0.785398f)};
        bool on = false;
        for (int step : c.under)
          on = on || Drawn_At(view->Layers[static_cast<std::size_t>(step)].Targets[0], p);
        EXPECT_TRUE(on) << c.layer << " slice " << k + 1 << " hangs off at (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

// The bubble of the wanted course, at its full size, stays on the screen's left edge and below the
// corner buttons' row (their lowest edge at y 900).
TEST(BreakfastArt, TheThoughtBubbleIsWhollyOnScreen) {
  Driver d;
  auto* view = Start<BreakFast_View>(d, "BreakFast_View");
  ASSERT_NE(view, nullptr);
  for (int course = 1; course <= 4; ++course) {
    view->Thinking_Popup->stop_all_actions();
    view->Thinking_Popup->set_picture("BTHRMV_Thinking_Popup_" + std::to_string(course) + ".png");
    view->Thinking_Popup->set_scale(Item_Scale);
    const eng::Rect box = Drawn_Box(view->Thinking_Popup);
    EXPECT_GE(box.min_x(), 0.0f) << "bubble " << course;
    EXPECT_LE(box.max_y(), 900.0f) << "bubble " << course;
  }
}

// The feeding hint ends at (320, 708); that is where the drawn mouth is.
TEST(BreakfastArt, TheMouthIsDrawnAtTheFeedingPoint) {
  Driver d;
  auto* view = Start<BreakFast_View>(d, "BreakFast_View");
  ASSERT_NE(view, nullptr);
  const eng::Rect mouth = Drawn_Box(view->Char_Mouth);
  EXPECT_NEAR(mouth.min_x() + mouth.size.w / 2, 320.0f, 6.0f);
  EXPECT_NEAR(mouth.min_y() + mouth.size.h / 2, 708.0f, 6.0f);
}

// ---- getting ready --------------------------------------------------------------------------

// The school bag stands on the table top: its lowest drawn row is within a few units of the
// table top's upper edge (not 45 units above it).
TEST(ReadyArt, TheBagStandsOnTheTable) {
  Driver d;
  auto* view = Start<Redy_View>(d, "Redy_View");
  ASSERT_NE(view, nullptr);
  const eng::Rect bag = Drawn_Box(view->Table_Items[0]);
  // The table top is the drawn row of the table highest up at the bag's middle.
  float top = -1;
  for (float y = 500; y < 800; y += 1)
    if (Drawn_At(view->Ready_Table, {bag.min_x() + bag.size.w / 2, y})) top = y;
  ASSERT_GT(top, 0);
  EXPECT_NEAR(bag.min_y(), top, 8.0f);
}

// The child stands beside the open wardrobe: no thumbnail of the 25 is covered by him (his head,
// hair and ears included).
TEST(ReadyArt, TheChildLeavesEveryThumbnailInView) {
  Driver d;
  auto* view = Start<DressUp_View>(d, "DressUp_View");
  ASSERT_NE(view, nullptr);
  std::vector<const Sprite*> child{view->Char_Body};
  for (eng::Node* n : view->Char_Body->children())
    if (auto* s = dynamic_cast<const Sprite*>(n); s && s->has_picture()) child.push_back(s);
  for (int c = 1; c <= 5; ++c)
    for (int n = 1; n <= 5; ++n) {
      int covered = 0;
      for (Vec2 p : Drawn_Points(
               view->Item_Thumbs[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(n - 1)], 2))
        for (const Sprite* s : child)
          if (Drawn_At(s, p)) {
            ++covered;
            break;
          }
      EXPECT_EQ(covered, 0) << "thumbnail " << n << " of category " << c;
    }
}

// ---- cafeteria ------------------------------------------------------------------------------

// The six customers are children of one size: their heads (the drawn width across the eyes, at
// their scale 1.3) measure the same.
TEST(CafeteriaArt, EveryCustomerHasTheSameHead) {
  Driver d;
  auto* view = Start<Cafeteria>(d, "Cafeteria");
  ASSERT_NE(view, nullptr);
  const Vec2 eyes[] = {{84.48f, 441.71f},  {87.04f, 356.37f},  {81.07f, 298.35f},
                       {101.55f, 525.33f}, {109.23f, 486.08f}, {162.13f, 597.87f}};
  std::vector<float> widths;
  for (int c = 0; c < 6; ++c) {
    const Sprite* s = view->Customers[static_cast<std::size_t>(c)];
    float left = eyes[c].x, right = eyes[c].x;
    while (Alpha_Local(s, {left - 1, eyes[c].y}) > 128) --left;
    while (Alpha_Local(s, {right + 1, eyes[c].y}) > 128) ++right;
    widths.push_back((right - left) * 1.3f);
  }
  for (int c = 1; c < 6; ++c) EXPECT_NEAR(widths[c], widths[0], 4.0f) << "customer " << c + 1;
}

// The three fruits in the jug show inside the panel (not on its border); the jug stands on the
// blender's seat; the pour ends in the glass.
TEST(CafeteriaArt, TheJuiceTableHoldsItsThings) {
  Driver d;
  auto* view = Start<Juice_View>(d, "Juice_View");
  ASSERT_NE(view, nullptr);
  for (Sprite* slot : view->Fruit_Slots) {
    slot->set_scale(Item_Scale);  // as it shows with its fruit
    const eng::Rect box = Drawn_Box(slot);
    for (Vec2 corner : {Vec2{box.min_x(), box.min_y()}, Vec2{box.max_x(), box.max_y()}})
      EXPECT_TRUE(Drawn_At(view->Popup_Panel, corner + Vec2{0, 10}) && Drawn_At(view->Popup_Panel, corner))
          << "a fruit slot reaches past the panel's top at (" << corner.x << ", " << corner.y << ")";
  }
  // Under the jug's bottom middle the blender base is drawn.
  const Vec2 foot = view->Mixer_Jug->to_world({view->Mixer_Jug->content_size().w / 2, 1});
  EXPECT_TRUE(Drawn_At(view->Mixer_Base, foot - Vec2{0, 4}))
      << "the jug floats above the base at (" << foot.x << ", " << foot.y << ")";
}

// How far a drop of a falling stream gets before it fades: at its fastest and longest-lived.
float Longest_Fall(const eng::ParticleConfig& c) {
  const float t = c.life + c.life_var, v = c.speed + c.speed_var;
  return v * t + 0.5f * std::abs(c.gravity.y) * t * t;
}

// The toilet's trickle stays in the bowl: every point of its fall lies on the drawn toilet.
TEST(MorningArt, TheToiletTrickleStaysInTheBowl) {
  Driver d;
  auto* view = Start<Toiletzoom_View>(d, "Toiletzoom_View");
  ASSERT_NE(view, nullptr);
  const float fall = Longest_Fall(view->Toilet_Particle->config());
  const Vec2 from = view->Toilet_Particle->to_world({0, 0});
  for (float f = 0; f <= fall; f += 2)
    EXPECT_TRUE(Drawn_At(view->Toilet_Seat, from - Vec2{0, f}))
        << "a drop falls off the toilet " << f << " below";
}

// The juice stream ends inside the glass, above its bottom.
TEST(CafeteriaArt, ThePourEndsInTheGlass) {
  Driver d;
  auto* view = Start<Juice_View>(d, "Juice_View");
  ASSERT_NE(view, nullptr);
  const Vec2 from = view->Stream_Particle->to_world({0, 0});
  const eng::Rect glass = view->Pour_Glass->world_box();
  const float end = from.y - Longest_Fall(view->Stream_Particle->config());
  EXPECT_GT(end, glass.min_y() + 10) << "the stream runs past the glass bottom";
  EXPECT_LT(end, glass.max_y()) << "the stream stops above the glass";
}

// ---- bedtime --------------------------------------------------------------------------------

// The folded blanket of frame 5, as it is first laid on the bed, shows mostly on the screen; the
// five packed toys show above the basket's front.
TEST(BedtimeArt, TheLaidBlanketAndThePackedToysShow) {
  Driver d;
  auto* view = Start<Sleeping_View>(d, "Sleeping_View");
  ASSERT_NE(view, nullptr);
  const std::vector<Vec2> blanket = Drawn_Points(view->Bed_Blanket);
  ASSERT_FALSE(blanket.empty());
  std::size_t on_screen = 0;
  for (Vec2 p : blanket)
    if (p.x >= 0) ++on_screen;
  EXPECT_GT(on_screen * 10, blanket.size() * 7) << on_screen << " of " << blanket.size();

  view->Toy_Basket->set_position(327, 232);  // risen
  const Vec2 targets[] = {{300, 200}, {300, 200}, {200, 220}, {400, 220}, {300, 300}};
  for (int t = 0; t < 5; ++t) {
    Sprite* toy = view->Basket_Toys[static_cast<std::size_t>(t)];
    toy->set_position(targets[t]);
    const std::vector<Vec2> pts = Drawn_Points(toy);
    std::size_t seen = 0;
    for (Vec2 p : pts)
      if (!Drawn_At(view->Basket_Front, p)) ++seen;
    EXPECT_GT(seen * 10, pts.size() * 3) << "toy " << t + 1 << " hides behind the basket front";
  }
}

// ---- minigames ------------------------------------------------------------------------------

// The clock's widest time fits inside its plate, centred where the label stands.
TEST(MinigameArt, TheClockFitsItsPlate) {
  Driver d;
  auto* view = Start<FindTheDifferent>(d, "FindTheDifferent");
  ASSERT_NE(view, nullptr);
  const float w = Text_Width("digital-7 (italic).ttf", 65, "02:59");
  ASSERT_GT(w, 0);
  const float plate = view->Time_Display->content_size().w;
  // The label's middle at x 112 in the plate; the plate's rounded box starts 4 px in.
  EXPECT_GE(112.0f - w / 2, 4.0f + 6.0f) << w;
  EXPECT_LE(112.0f + w / 2, plate - 4.0f - 6.0f) << w;
}

// Every number up to 28 (picture 5 has the most dots) fits inside its yellow disc.
TEST(MinigameArt, TwoDigitDotNumbersFitTheirDiscs) {
  const eng::Image& dot = Picture("DC_Number.png");
  ASSERT_GT(dot.w, 0);
  // The yellow disc's width across the middle row (the white ring round it is not counted).
  int drawn = 0;
  for (int x = 0; x < dot.w; ++x) {
    const std::uint8_t* p = dot.at(x, dot.h / 2);
    if (p[3] > 128 && p[2] < 200 && p[0] > 200) ++drawn;
  }
  for (int n : {10, 18, 22, 28}) {
    const float w = Text_Width("DC_Number_Text_Bold.ttf", 60, std::to_string(n));
    ASSERT_GT(w, 0);
    EXPECT_LE(w, static_cast<float>(drawn)) << n;
  }
}

// ---- loading --------------------------------------------------------------------------------

// "Loading" stands over the middle of the bar, and the four frames keep it in place: only the
// dots after it differ.
TEST(LoadingArt, TheWordLoadingIsCentredInEveryFrame) {
  auto columns = [](const eng::Image& img, int& first, int& last) {
    first = img.w;
    last = -1;
    for (int x = 0; x < img.w; ++x)
      for (int y = 0; y < img.h; ++y)
        if (img.at(x, y)[3] > 128) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
  };
  const eng::Image& one = Picture("LD_Loading_1.png");
  ASSERT_GT(one.w, 0);
  int first = 0, last = 0;
  columns(one, first, last);
  EXPECT_NEAR((first + last) / 2.0, one.w / 2.0, 4.0);
  for (int f = 2; f <= 4; ++f) {
    const eng::Image& img = Picture("LD_Loading_" + std::to_string(f) + ".png");
    ASSERT_EQ(img.w, one.w);
    int a = 0, b = 0;
    columns(img, a, b);
    EXPECT_NEAR(a, first, 1) << "frame " << f;
    EXPECT_GT(b, last) << "frame " << f;
  }
}

}  // namespace
