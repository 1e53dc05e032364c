/*
 * Runs a toy with rows of bubbles that are tapped away, first on one side and then on the other.
 * Build_Scene puts empty bubble sprites under the shape sprite, and Dot_Position fills them from
 * the row and position tables chosen by Popit_Shape. After that onTouchesBegan drives the game: it
 * hides the tapped bubble and counts it in Popped_Count, and a full count raises Side_Count. The
 * first full side leads to Turn_Over, the second moves Popit_Shape on and schedules Replace_Scene.
 */
#include "minigames/Popit_View.h"

#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// One row of bubbles: how many, their picture and their scale.
struct Bubble_Row {
  int count;
  const char* picture;
  float scale;
};

constexpr const char* kDarkBlue = "PV_Dot_Dark_Blue.png";
constexpr const char* kLightBlue = "PV_Dot_Light_Blue.png";
constexpr const char* kSkyBlue = "PV_Dot_Sky_Blue.png";
constexpr const char* kNavyBlue = "PV_Dot_Navy_Blue.png";
constexpr const char* kYellow = "PV_Dot_Yellow.png";
constexpr const char* kPink = "PV_Dot_Pink.png";
constexpr const char* kGreen = "PV_Dot_Green.png";
constexpr const char* kPurple = "PV_Dot_Purple.png";
constexpr const char* kRed = "PV_Dot_Red.png";

// clang-format off
// Rows from the top of the toy down, per shape.
const std::vector<Bubble_Row>& Rows_Of(int shape) {
  // The index is not checked, so shape must be 0 to 5. The counts of a shape's rows add up to its
  // Bubble_Counts entry: shape 1 has 3 + 4 + 3 + 3 + 3 = 16.
  static const std::vector<Bubble_Row> rows[6] = {
      {},
      {{3, kDarkBlue, 1.0f}, {4, kDarkBlue, 1.0f}, {3, kYellow, 1.0f}, {3, kPink, 1.0f}, {3, kGreen, 1.0f}},
      {{3, kLightBlue, 1.0f}, {4, kYellow, 1.0f}, {4, kPink, 1.0f}, {4, kGreen, 1.0f}, {3, kDarkBlue, 1.0f}},
      {{5, kNavyBlue, 0.8f}, {6, kPink, 0.8f}, {5, kYellow, 0.8f}, {3, kSkyBlue, 0.8f}},
      {{5, kYellow, 1.0f}, {5, kPurple, 1.0f}, {4, kGreen, 1.0f}, {3, kPink, 1.0f}},
      {{3, kPurple, 0.65f},
       {4, kRed, 0.55f},
       {5, kPurple, 0.7f},
       {5, kGreen, 0.7f},
       {6, kPurple, 0.7f},
       {7, kYellow, 0.7f},
       {6, kPink, 0.7f}},
  };
  return rows[shape];
}

// Where each bubble sits, in the shape picture's own units.
const std::vector<Vec2>& Positions_Of(int shape) {
  // Entries follow the rows of Rows_Of one after another, so a row's count and its points must
  // change together. In shape 4 the last row lists its two outer points first and the centre one
  // last, as index 16.
  static const std::vector<Vec2> positions[6] = {
      {},
      {{238.33f, 926.16f}, {403.33f, 926.16f}, {563.33f, 926.16f}, {156.67f, 762.83f}, {326.67f, 762.83f},
       {488.33f, 762.83f}, {645.0f, 761.16f},  {196.67f, 574.5f},  {403.33f, 574.5f},  {603.33f, 574.5f},
       {218.33f, 379.5f},  {401.67f, 382.83f}, {581.67f, 379.5f},  {240.0f, 184.5f},   {403.33f, 184.5f},
       {571.67f, 184.5f}},
      {{276.67f, 945.33f}, {445.0f, 946.99f},  {608.33f, 943.66f}, {186.67f, 755.33f}, {356.67f, 753.66f},
       {516.67f, 753.66f}, {686.66f, 753.66f}, {183.33f, 560.33f}, {351.67f, 563.66f}, {518.33f, 562.0f},
       {688.33f, 562.0f},  {186.67f, 363.66f}, {353.33f, 365.33f}, {515.0f, 362.0f},   {685.0f, 365.33f},
       {161.67f, 173.66f}, {450.0f, 172.0f},   {715.0f, 173.66f}},
      {{216.0f, 555.83f},  {354.33f, 554.16f}, {496.0f, 554.16f},  {634.33f, 555.83f}, {774.33f, 552.5f},
       {172.67f, 400.83f}, {301.0f, 405.83f},  {426.0f, 404.16f},  {554.33f, 405.83f}, {677.67f, 402.5f},
       {809.33f, 402.5f},  {217.67f, 257.5f},  {357.67f, 259.16f}, {497.67f, 259.16f}, {634.33f, 257.5f},
       {774.33f, 257.5f},  {362.67f, 119.16f}, {497.67f, 110.83f}, {632.67f, 119.16f}},
      {{145.0f, 682.0f},   {313.33f, 678.66f}, {476.67f, 678.66f}, {645.0f, 680.33f},  {825.0f, 682.0f},
       {140.0f, 488.66f},  {311.67f, 487.0f},  {481.67f, 485.33f}, {661.67f, 487.0f},  {833.33f, 485.33f},
       {235.0f, 292.0f},   {401.67f, 293.66f}, {565.0f, 292.0f},   {735.0f, 293.66f},  {330.0f, 110.33f},
       {658.33f, 108.66f}, {496.67f, 117.0f}},
      {{355.33f, 832.16f}, {463.67f, 835.5f},  {572.0f, 832.16f},  {322.0f, 727.16f},  {415.33f, 717.16f},
       {512.0f, 712.16f},  {608.67f, 720.5f},  {208.67f, 635.5f},  {333.67f, 603.83f}, {460.33f, 593.83f},
       {592.0f, 605.5f},   {712.0f, 627.16f},  {230.33f, 502.16f}, {345.33f, 485.5f},  {467.0f, 475.5f},
       {588.67f, 480.5f},  {707.0f, 503.83f},  {112.0f, 400.5f},   {248.67f, 363.83f}, {390.33f, 348.83f},
       {528.67f, 343.83f}, {670.33f, 352.16f}, {803.66f, 387.16f}, {107.0f, 250.5f},   {218.67f, 220.5f},
       {335.33f, 205.5f},  {453.67f, 193.83f}, {570.33f, 198.83f}, {697.0f, 207.16f},  {815.33f, 233.83f},
       {138.67f, 105.5f},  {260.33f, 85.5f},   {387.0f, 77.16f},   {513.67f, 75.5f},   {643.67f, 77.16f},
       {778.66f, 95.5f}},
  };
  return positions[shape];
}
// clang-format on

}  // namespace

Popit_View::Popit_View() : Activity_Scene("Popit_View", PV_STN, PV_Hand) {
  Config.Report_Screen_Name = false;
  Config.Direction = 1;
  Config.Background = "PV_BG.png";
  Config.Step_Count = 0;
  Config.Enter_Effect_Delay = 1.0f;
  Config.End = Scene_End::Nothing;
}

bool Popit_View::init() {
  Side_Count = 0;
  Popped_Count = 0;
  // The shape number is put in range before the base init, because slot 0 of the tables is empty
  // and they end at 5.
  if (Popit_Shape < 1 || Popit_Shape > 5) Popit_Shape = 1;
  if (!Activity_Scene::init()) return false;
  // Input comes on after a second; the bubbles only pop once the background's delay is over.
  Touch_Duration(1.0f);
  // The delay does nothing but keep Scene_Bg busy, which onTouchesBegan checks: a tap at 1.2
  // seconds is taken but pops nothing.
  Scene_Bg->run(act::delay(1.5f));
  return true;
}

bool Popit_View::Build_Scene() {
  if (Setting_Panel* hud = STN()) hud->Enable_Next_Button();

  auto rising = ParticleSystem::make("Bubble_Particle.plist");
  rising->set_position(320.0f, -Max_Gap_HEIGHT);
  Rising_Bubbles = add(std::move(rising));
  auto water = ParticleSystem::make("Water_Particle.plist");
  water->set_position(320.0f, 568.0f);
  Water_Effect = add(std::move(water));

  Shape_Sprite = add(Sprite::make(Numbered("PV_Shape_%d.png", Popit_Shape)));
  Shape_Sprite->set_position(320.0f, 438.0f);
  Shape_Sprite->set_scale(Item_Scale);
  Scale_In_out(Shape_Sprite, 0.35f, 1);
  const int n = Bubble_Counts[static_cast<std::size_t>(Popit_Shape)];
  Popit_Bubbles.clear();
  // Bubbles are children of the shape, so they shake and turn with it and their positions are in
  // its own units. They are made without a picture, which Dot_Position supplies next.
  for (int k = 0; k < n; ++k) Popit_Bubbles.push_back(Shape_Sprite->add(Sprite::make_empty()));
  Dot_Position();

  auto burst = ParticleSystem::make("Popit_Completion.plist");
  burst->stop();
  burst->set_position(Shape_Sprite->position());
  Completion_Burst = add(std::move(burst));
  return true;
}

void Popit_View::Dot_Position() {
  const std::vector<Vec2>& at = Positions_Of(Popit_Shape);
  std::size_t k = 0;
  for (const Bubble_Row& row : Rows_Of(Popit_Shape)) {
    // k runs on across the rows while i counts within one, so in shape 1 the second row covers
    // indices 3 to 6.
    for (int i = 0; i < row.count && k < Popit_Bubbles.size(); ++i, ++k) {
      Sprite* bubble = Popit_Bubbles[k];
      bubble->set_picture(row.picture);
      bubble->set_scale(row.scale);
      bubble->set_position(at[k]);
    }
  }
  // The centre bubble of the last row of shape 4 is a little smaller.
  if (Popit_Shape == 4 && Popit_Bubbles.size() >= 17) Popit_Bubbles[16]->set_scale(0.85f);
}

void Popit_View::Tap_Sound() {
  Hide_Hint_Parts();
  Play_Effect("Popit_Press.mp3");
}

bool Popit_View::onTouchesBegan(const Touch& touch) {
  // Bubble boxes are in the shape's space, so the touch is converted through the shape, which also
  // accounts for its current scale and the mirrored second side.
  const Vec2 on_shape = Shape_Sprite->to_node(touch.location);
  Touch_Point = Layer_Point(touch);
  if (PopupOpen || Scene_Bg->is_running_action()) return true;

  Sprite* hit = nullptr;
  for (Sprite* bubble : Popit_Bubbles) {
    // Hidden bubbles are skipped, so each counts once per side and Popped_Count can't run past the
    // bubble count.
    if (bubble->visible() && bubble->bounding_box().contains(on_shape)) {
      hit = bubble;
      break;
    }
  }
  if (!hit) return true;

  // A shake is two rounds of 0.18 seconds that end where they began. A tap that lands while the
  // shape is still moving pops its bubble without adding another shake.
  if (!Shape_Sprite->is_running_action()) {
    Shape_Sprite->run(
        act::repeat(act::seq(act::move_by(0.09f, {7.0f, -7.0f}), act::move_by(0.09f, {-7.0f, 7.0f})), 2));
  }
  Tap_Sound();
  BridgeClass::Vibrate(25);
  hit->set_visible(false);
  ++Popped_Count;
  if (Popped_Count < static_cast<int>(Popit_Bubbles.size())) return true;

  ++Side_Count;
  if (Side_Count == 1) {
    Popped_Count = 0;
    Play_Effect("Popit_Complete_SFX.mp3");
    Completion_Burst->restart();
    // Input stays off for as long as the turn takes: 0.15 seconds of delay plus 0.5 of turning is
    // 0.65.
    Touch_Duration(0.65f);
    Turn_Over();
  } else if (Side_Count == 2) {
    Touch_Disable();
    // Shape 5 wraps to 1. The number is moved on now, and the scene that Replace_Scene makes a
    // second later picks it up in init.
    Popit_Shape = Popit_Shape > 4 ? 1 : Popit_Shape + 1;
    schedule_once("Replace_Scene", 1.0f, [this] { Replace_Scene(); });
  }
  return true;
}

void Popit_View::Turn_Over() {
  // The toy turns over horizontally; halfway through, the bubbles stand up again.
  const float sx = Shape_Sprite->scale_x(), sy = Shape_Sprite->scale_y();
  ActionPtr stand_up = act::call([this] {
    for (Sprite* bubble : Popit_Bubbles) bubble->set_visible(true);
  });
  // Negating the x scale mirrors the toy through zero width, reached 0.25 seconds into the turn.
  // The bubbles reappear at that moment, 0.4 seconds after the call, when the toy is edge-on.
  Shape_Sprite->run(
      act::seq(act::delay(0.15f), act::together(act::ease_in_out(act::scale_to(0.5f, -sx, sy), 1.0f),
                                                act::seq(act::delay(0.25f), stand_up))));
}

void Popit_View::onTouchesMoved(const Touch& touch) { Touch_Point = Layer_Point(touch); }

void Popit_View::onTouchesEnded(const Touch& touch) { Touch_Point = Layer_Point(touch); }

void Popit_View::Replace_Scene() {
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  // The function captures nothing, so it does not depend on this object while the scenes change
  // over.
  Engine::get().stage().replace([] { return createScene(); });
}
