/*
 * Shows ten drawings on two pages and opens the painting page on the one tapped. A finger going
 * down can only turn the page, through Turn_Page; a finger coming up can only pick a drawing,
 * which sets SEL_DRAWING and runs Replace_Scene. The arrows' opacity doubles as the record of
 * which way a turn is possible, and an action running on Page_Lock marks a turn in progress. Both
 * touch handlers check that lock, so a turn neither overlaps another nor counts as a pick.
 */
#include "minigames/PaintSelection_View.h"

#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "app/settings_keys.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "minigames/PaintView.h"

namespace act = eng::act;

namespace {

// This must equal the offset of the second page in Thumb_Positions: drawing 7 rests at x = 1118
// and lands on 118 after one turn.
constexpr eng::Vec2 kPage_Shift{1000.0f, 0.0f};

}  // namespace

std::unique_ptr<eng::Scene> PaintSelection_View::createScene() {
  return Scene_Of<PaintSelection_View>("PaintSelection_View");
}

std::unique_ptr<PaintSelection_View> PaintSelection_View::create() {
  return Create_Of<PaintSelection_View>();
}

bool PaintSelection_View::init() {
  eng::Engine& engine = eng::Engine::get();
  BridgeClass::Hide_Box_Ad();
  BridgeClass::Screen_Name("PaintSelection_View");
  engine.audio().stop_all_effects();
  Apply_Music_Switch();

  Background = add(eng::Sprite::make("PSV_BG.png"));
  Background->set_position(320, 568);
  Title = add(eng::Sprite::make("PSV_Title.png"));
  Title->set_position(318, 837);
  Title->set_scale(Item_Scale);

  for (int k = 0; k < 10; ++k) {
    eng::Sprite* thumb = add(eng::Sprite::make(Numbered("PSV_Paint_%d.png", k + 1)));
    thumb->set_position(Thumb_Positions[static_cast<std::size_t>(k)]);
    thumb->set_scale(Item_Scale);
    Drawing_Thumbs[static_cast<std::size_t>(k)] = thumb;
  }

  Next_Arrow = add(eng::Sprite::make("PSV_NEXT_Button.png"));
  Next_Arrow->set_flip_x(true);
  Next_Arrow->set_scale(Item_Scale);
  Next_Arrow->set_position(468, 106);
  // The first page is showing, so only the next arrow starts active. onTouchesBegan compares these
  // exact opacity values, so changing them changes what can be pressed.
  Next_Arrow->set_opacity(kArrow_Active);
  Prev_Arrow = add(eng::Sprite::make("PSV_NEXT_Button.png"));
  Prev_Arrow->set_scale(Item_Scale);
  Prev_Arrow->set_position(178, 106);
  Prev_Arrow->set_opacity(kArrow_Inactive);

  auto menu = eng::Menu::make();
  menu->set_position(50 - Max_Gap_WIDTH, Max_Gap_HEIGHT + 940);
  Back_Menu = add(std::move(menu), 1);
  Back_Btn = Back_Menu->add_item(eng::MenuItem::make("BT_Previous.png", "BT_Previous.png",
                                                     [this](eng::MenuItem* b) { Back_Button_Click(b); }));
  Back_Btn->set_scale(Item_Scale);

  Select_Particle = add(eng::ParticleSystem::make("Tool_Complete.plist"), 1);
  Select_Particle->stop();
  // An empty node that draws nothing; the delay Turn_Page runs on it serves as a timer.
  Page_Lock = add(std::make_unique<eng::Node>());

  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const eng::Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const eng::Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));
  listen_keys([this](int code) { onKeyReleased(code); });

  set_scale(Max_ScaleX, Max_ScaleY);
  schedule_update();
  return true;
}

bool PaintSelection_View::onTouchesBegan(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  // An arrow counts only when the finger is on it, its press bounce is over, its opacity says
  // there is a page that way, and no turn is under way.
  auto ready = [this](const eng::Sprite* arrow) {
    return arrow->bounding_box().contains(Touch_Point) && !arrow->is_running_action() &&
           arrow->opacity() == kArrow_Active && !Page_Lock->is_running_action();
  };
  if (ready(Next_Arrow)) {
    Turn_Page(true);
  } else if (ready(Prev_Arrow)) {
    Turn_Page(false);
  }
  return true;
}

void PaintSelection_View::Turn_Page(bool to_next) {
  Play_Effect("Tap_Button.mp3");
  eng::Sprite* pressed = to_next ? Next_Arrow : Prev_Arrow;
  eng::Sprite* other = to_next ? Prev_Arrow : Next_Arrow;
  // Swapping the opacities records the new page: after a turn forward only the previous arrow
  // answers, and the other way round.
  pressed->set_opacity(kArrow_Inactive);
  other->set_opacity(kArrow_Active);
  pressed->run(act::seq(act::scale_to(0.1f, Item_Scale - 0.1f), act::scale_to(0.2f, Item_Scale)));
  // The page that leaves goes first; the other one follows once it is out of sight.
  const eng::Vec2 by = to_next ? -kPage_Shift : kPage_Shift;
  for (int k = 0; k < 10; ++k) {
    const bool first_page = k < 6;
    // Turning forward, drawing 3 (k = 2) is on the first page and leaves, while drawing 8 (k = 7)
    // arrives. Turning back, both comparisons flip.
    const bool leaving = first_page == to_next;
    eng::Sprite* thumb = Drawing_Thumbs[static_cast<std::size_t>(k)];
    if (leaving) {
      // The moves are relative, so each one has to run to its end for the drawings to land on
      // their slots; Page_Lock guards that.
      thumb->run(act::back_in(act::move_by(1.0f, by)));
    } else {
      thumb->run(act::seq(act::delay(1.1f), act::back_out(act::move_by(1.0f, by))));
    }
  }
  // The lock outlasts the slower half of the turn, which ends at 2.1 seconds (1.1 delay + 1.0
  // move).
  Page_Lock->run(act::delay(2.2f));
}

void PaintSelection_View::onTouchesMoved(const eng::Touch& touch) { Touch_Point = to_node(touch.location); }

void PaintSelection_View::onTouchesEnded(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  // Lifting the finger after an arrow tap also ends up here, and the lock keeps that release from
  // picking a drawing.
  if (PopupOpen || Page_Lock->is_running_action()) return;
  for (int k = 0; k < 10; ++k) {
    eng::Sprite* thumb = Drawing_Thumbs[static_cast<std::size_t>(k)];
    if (!thumb->bounding_box().contains(Touch_Point) || thumb->is_running_action()) continue;
    // The number has to be set before the painting page is built, because PaintView::init chooses
    // its pictures from it.
    SEL_DRAWING = k + 1;
    Chosen = thumb;
    Replace_Scene();
    return;
  }
}

// Input closes first, so nothing else can be picked during the 2 seconds in which the chosen
// drawing bounces and the sparkle plays.
void PaintSelection_View::Replace_Scene() {
  Tap_Sound();
  Touch_Disable();
  if (Chosen) {
    Scale_In_out(Chosen, 0.0f, 1);
    Select_Particle->set_position(Chosen->position());
    Select_Particle->restart();
  }
  schedule_once("Replace_Scene", 2.0f, [] {
    eng::Engine::get().stage().replace([] { return PaintView::createScene(); },
                                       eng::Transition::TileFadeTopRight, 1.0f);
  });
}

void PaintSelection_View::Back_Button_Click(eng::MenuItem* sender) {
  Touch_Disable();
  Play_Effect("Tap_Button.mp3");
  // Without a sender the bounce runs on Back_Btn, so the return to the menu at its end still
  // happens.
  eng::Node* button = sender ? static_cast<eng::Node*>(sender) : Back_Btn;
  button->run(act::seq(act::scale_to(0.1f, Item_Scale - 0.1f), act::scale_to(0.1f, Item_Scale),
                       act::delay(0.2f), act::call([this] { Go_To_Menu(0.3f); })));
}

// Leaves at once with a 0.5 fade, while the button waits 0.4 seconds for its bounce and then fades
// in 0.3.
void PaintSelection_View::onKeyReleased(int keyCode) {
  if (keyCode != eng::kKeyBack) return;
  Touch_Disable();
  eng::Engine::get().audio().stop_all_effects();
  Go_To_Menu(0.5f);
}

void PaintSelection_View::Go_To_Menu(float fade) {
  eng::Engine::get().stage().replace(Scene_Named("Minigame_LevelScreen"), eng::Transition::TileFadeBottomLeft,
                                     fade);
}

void PaintSelection_View::Tap_Sound() { Play_Effect("Sparkle.mp3"); }

void PaintSelection_View::Touch_Enable() {
  eng::Engine::get().input().set_enabled(true);
  Back_Menu->set_enabled(true);
}

void PaintSelection_View::Touch_Disable() {
  eng::Engine::get().input().set_enabled(false);
  Back_Menu->set_enabled(false);
}

void PaintSelection_View::Touch_Duration(float t) {
  Touch_Disable();
  unschedule("Touch_Enable");
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

// Time spent on this page counts towards the seconds that the minigame menu compares with kAd_Gap.
void PaintSelection_View::update(float dt) { Second_CNT += dt; }
