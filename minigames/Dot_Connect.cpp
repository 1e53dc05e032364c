/*
 * Runs a connect-the-dots puzzle on one layer. init picks the picture, builds the dots and hooks
 * up the touch handlers, which share Current_Dot, Line_Active and the tags on the dots. A dot has
 * tag -1 until the line has gone on from it to the next, then 1; dot 1 gets 2 when the figure is
 * closed. Closing starts a chain of timers: Enable_Object after 0.2 seconds, View_Done 2 seconds
 * later and, after one more second, a fresh scene of the same kind.
 */
#include "minigames/Dot_Connect.h"

#include <vector>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/ui/label.h"
#include "engine/ui/line_node.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Factory.h"
#include "kit/Setting_Panel.h"
#include "minigames/Minigame_Support.h"

namespace act = eng::act;

namespace {

// The empty first entry lets the picture number serve as the index. Each list must hold as many
// points as Dot_Counts gives for its picture, because Dot_At checks the dot number against
// Dot_Counts and not against the list.
const std::vector<eng::Vec2> kDots[Dot_Connect::kPictures + 1] = {
    {},
    {{266, 568},
     {351, 537},
     {405, 531},
     {491, 551},
     {542, 482},
     {532, 202},
     {501, 138},
     {457, 109},
     {389, 120},
     {323, 91},
     {97, 189},
     {108, 318},
     {98, 382},
     {143, 504},
     {205, 526}},
    {{284, 554},
     {322, 507},
     {326, 409},
     {435, 414},
     {432, 299},
     {485, 268},
     {459, 140},
     {333, 107},
     {194, 127},
     {165, 227},
     {156, 277},
     {202, 305},
     {181, 412},
     {276, 440}},
    {{96, 460},
     {182, 456},
     {215, 516},
     {289, 520},
     {353, 550},
     {332, 478},
     {390, 463},
     {376, 396},
     {419, 369},
     {468, 349},
     {461, 302},
     {527, 290},
     {508, 193},
     {430, 157},
     {321, 107},
     {206, 166},
     {162, 311},
     {112, 340},
     {152, 390}},
    {{159, 421},
     {208, 479},
     {319, 466},
     {407, 500},
     {496, 497},
     {510, 432},
     {485, 344},
     {533, 320},
     {518, 248},
     {368, 173},
     {279, 157},
     {221, 182},
     {128, 200},
     {117, 347},
     {106, 402}},
    {{216, 497}, {342, 515}, {464, 509}, {469, 477}, {442, 458}, {489, 454}, {485, 424},
     {475, 398}, {506, 389}, {508, 353}, {524, 336}, {526, 301}, {506, 283}, {536, 276},
     {532, 234}, {368, 153}, {110, 177}, {100, 231}, {128, 252}, {116, 299}, {136, 319},
     {117, 351}, {178, 373}, {153, 389}, {160, 426}, {183, 438}, {180, 475}, {215, 472}},
};

// The start marker waits here, out of every touch.
constexpr eng::Vec2 kFar{100000000.0f, 100000000.0f};

}  // namespace

std::unique_ptr<eng::Scene> Dot_Connect::createScene() { return Scene_Of<Dot_Connect>("Dot_Connect"); }

std::unique_ptr<Dot_Connect> Dot_Connect::create() { return Create_Of<Dot_Connect>(); }

// Dot numbers start at 1 and list indexes at 0, so dot 1 of picture 1 is entry 0, {266, 568}. A
// picture or dot out of range gives kFar, a point no finger reaches.
eng::Vec2 Dot_Connect::Dot_At(int picture, int dot) {
  if (picture < 1 || picture > kPictures || dot < 1 || dot > Dot_Counts[static_cast<std::size_t>(picture)])
    return kFar;
  return kDots[picture][static_cast<std::size_t>(dot - 1)];
}

bool Dot_Connect::init() {
  Direction = 1;
  // Dot_Count(), the texture name and the dot scale below all depend on this number, so it is
  // drawn first.
  Picture_No = eng::Engine::get().random().uniform_int(1, kPictures);
  if (!minigame::Add_Hand_And_Hud(this, DC_STN, DC_Hand, 3, 3)) return false;

  Scene_Bg = add(eng::Sprite::make("DC_BG.png"));
  Scene_Bg->set_position(320, 568);

  Dot_Board = add(eng::Sprite::make("DC_Board.png"));
  Dot_Board->set_position(320, 340);
  Dot_Board->set_scale(Item_Scale);
  const eng::Size board = Dot_Board->content_size();
  Board_Title = Dot_Board->add(eng::Sprite::make("DC_Board_Title.png"));
  Board_Title->set_position(board.w / 2.0f, board.h / 2.0f + 650.0f);

  Object_Image = add(eng::Sprite::make("DC_Object_Image_" + std::to_string(Picture_No) + ".png"));
  Object_Image->set_position(316, 332);
  Object_Image->set_scale(Item_Scale);
  Object_Image->set_visible(true);
  // A faint guide under the dots.
  Object_Image->set_opacity(70);

  // The 28 dots of the last picture sit close together, so they are drawn smaller.
  const float dot_scale = Picture_No == 5 ? 0.3f : Item_Scale;
  // Slot 0 is made too, because the touch code looks at the dot before the one it tests. It stays
  // at kFar, since Dot_Position starts with dot 1. Slots above Dot_Count() stay null.
  for (int d = 0; d <= Dot_Count(); ++d) {
    eng::Sprite* dot = add(eng::Sprite::make("DC_Number.png"));
    dot->set_scale(dot_scale);
    dot->set_position(kFar);
    const eng::Size box = dot->content_size();
    auto number = eng::Label::make(std::to_string(d), "DC_Number_Text_Bold.ttf", 60);
    number->set_fill(eng::kBlack);
    number->set_position(box.w / 2.0f, box.h / 2.0f - 7.0f);
    dot->add(std::move(number));
    Number_Dots[static_cast<std::size_t>(d)] = dot;
  }
  Number_Dots[0]->set_opacity(0);
  // Tag 1 makes the marker count as a dot already passed, which is what lets the line start at dot
  // 1.
  Number_Dots[0]->set_tag(1);
  Dot_Position();

  Live_Line = add(eng::LineNode::make());
  Done_Lines = add(eng::LineNode::make());
  Done_Lines->set_line_width(kLine_Width);

  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const eng::Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const eng::Touch& t) { onTouchesEnded(t); };
  // A cancelled touch must end the line as well: with Line_Active left true, onTouchesBegan would
  // refuse every later touch.
  touches.cancelled = [this](const eng::Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));

  minigame::Fit_To_Screen(this, DC_STN.get());
  Tool_Indication();
  return true;
}

void Dot_Connect::Dot_Position() {
  for (int d = 1; d <= Dot_Count(); ++d)
    Number_Dots[static_cast<std::size_t>(d)]->set_position(Dot_At(Picture_No, d));
}

void Dot_Connect::Tool_Indication() {
  minigame::Hide_Hint(DC_Hand.get());
  Touch_Enable();
  if (Hand_Indication* hand = DC_Hand.get())
    hand->OneWayMove(Number_Dots[1]->position(), Number_Dots[2]->position(), -180, 0.0f, 0.5f, -1);
}

// The square keeps its size whatever the dot's scale, so the small dots of picture 5 get the same
// touch area. With the box's lower-left corner at 100, 200 it covers x 90 to 148 and y 190 to 248.
bool Dot_Connect::On_Dot(int d, eng::Vec2 at) const {
  // The touch area is a 58-unit square from just below and left of the dot's lower-left corner.
  const eng::Rect box = Number_Dots[static_cast<std::size_t>(d)]->bounding_box();
  const float x0 = box.min_x() - 10.0f, y0 = box.min_y() - 10.0f;
  return at.x >= x0 && at.x <= x0 + 58.0f && at.y >= y0 && at.y <= y0 + 58.0f;
}

bool Dot_Connect::Closed() const { return Number_Dots[1]->tag() == 2; }

bool Dot_Connect::onTouchesBegan(const eng::Touch& touch) {
  // A second finger is not taken while a line is drawn, so lifting it cannot end the line.
  if (Line_Active) return false;
  Touch_Point = to_node(touch.location);
  // Once the figure is closed there is nothing more to draw until the next picture.
  if (PopupOpen || Closed()) return true;
  const int n = Dot_Count();
  for (int i = 0; i < n; ++i) {
    eng::Sprite* from = Number_Dots[static_cast<std::size_t>(i)];
    eng::Sprite* start = Number_Dots[static_cast<std::size_t>(i + 1)];
    // Only one dot can pass: the one before it is done and it has not been left itself. After a
    // lift at dot 3, dots 1 and 2 have tag 1 and dot 3 has -1, so the line resumes at dot 3 and
    // nowhere else.
    if (!On_Dot(i + 1, Touch_Point) || from->tag() != 1 || start->tag() != -1) continue;
    Tap_Sound();
    Current_Dot = i + 1;
    Line_Active = true;
    Live_Line->set_line_width(kLine_Width);
    Live_Line->draw_line(start->position(), Touch_Point, eng::kBlack);
    break;
  }
  return true;
}

// Each move tests just the dot that follows Current_Dot, so dots cannot be skipped and one move
// adds at most one segment.
void Dot_Connect::onTouchesMoved(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  if (!Line_Active) return;
  const int c = Current_Dot;
  const int n = Dot_Count();
  eng::Sprite* here = Number_Dots[static_cast<std::size_t>(c)];
  Live_Line->clear();
  Live_Line->set_line_width(kLine_Width);
  Live_Line->draw_line(here->position(), Touch_Point, eng::kBlack);

  // Only before the last dot is there a dot c + 1 to look at; from the last one the target is dot
  // 1 again.
  if (c < n) {
    eng::Sprite* next = Number_Dots[static_cast<std::size_t>(c + 1)];
    if (!On_Dot(c + 1, Touch_Point) || Number_Dots[static_cast<std::size_t>(c - 1)]->tag() != 1) return;
    Play_Effect("Dot_Connect_Sfx.mp3");
    // However fast the dots come, one praise every two seconds at most.
    if (!Scene_Bg->is_running_action()) {
      // An empty two-second wait on the background serves as the timer: while it runs, dots still
      // connect but without the praise.
      Scene_Bg->run(act::delay(2.0f));
      Tool_Done_Particle(next->position());
    }
    Live_Line->clear();
    Done_Lines->draw_line(here->position(), next->position(), eng::kBlack);
    here->set_tag(1);
    Current_Dot = c + 1;
    return;
  }

  eng::Sprite* first = Number_Dots[1];
  if (!On_Dot(1, Touch_Point) || first->tag() != 1) return;
  Play_Effect("Dot_Connect_Sfx.mp3");
  Live_Line->clear();
  Done_Lines->draw_line(here->position(), first->position(), eng::kBlack);
  Tool_Done_Particle(Object_Image->position());
  // Tag 2 makes Closed() true, so new touches draw nothing while the timers run.
  first->set_tag(2);
  Line_Active = false;
  schedule_once("Enable_Object", 0.2f, [this] { Enable_Object(); });
}

// Only the loose line goes. Done_Lines and the tags stay, which is what lets the next touch pick
// up the figure.
void Dot_Connect::onTouchesEnded(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  if (!Line_Active) return;
  Live_Line->clear();
  Line_Active = false;
}

void Dot_Connect::Enable_Object() {
  Done_Lines->clear();
  for (int d = 0; d <= Dot_Count(); ++d) Number_Dots[static_cast<std::size_t>(d)]->set_visible(false);
  Object_Image->set_opacity(255);
  Object_Image->set_visible(true);
  Scale_In_out(Object_Image, 0.2f, 5);
  schedule_once("View_Done", 2.0f, [this] { View_Done(); });
}

void Dot_Connect::View_Done() {
  if (Setting_Panel* hud = DC_STN.get()) hud->Icon_Hide();
  Particle(this, {320.0f, 568.0f}, 0.2f, true, 1);
  // A new random picture (it may be the same one again).
  run(act::seq(act::delay(1.0f), act::call([] {
                 eng::Engine::get().stage().replace(Scene_Named("Dot_Connect"), eng::Transition::Fade, 0.5f);
               })));
}

void Dot_Connect::Tool_Done_Particle(eng::Vec2 at) {
  Appriciation();
  Particle(this, at, 0.1f, false, 2);
}

void Dot_Connect::Tap_Sound() {
  minigame::Hide_Hint(DC_Hand.get());
  Play_Effect("Tap_Button.mp3");
}

void Dot_Connect::Touch_Enable() { minigame::Set_Input(true); }
void Dot_Connect::Touch_Disable() { minigame::Set_Input(false); }
