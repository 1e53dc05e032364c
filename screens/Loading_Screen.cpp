/*
 * Builds one screen for two roles and leaves it by a timer. init lays out the same sprites either
 * way, then First_Time_Enter decides which actions and timers start. The launch role ends in
 * MainScreen_Scene; the other ends in Replace_Scene, which looks up the next scene from the
 * globals Selected_Level and Minigame_Level, so both must be set before that timer fires. Touches
 * matter only for the more-games button, which stays hidden in the launch role.
 */
#include "screens/Loading_Screen.h"

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "bridge/Vendaro.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/ui/progress_bar.h"
#include "kit/Scene_Factory.h"

using namespace eng;

std::unique_ptr<eng::Scene> Loading_Screen::createScene() {
  return Scene_Of<Loading_Screen>("Loading_Screen");
}

std::unique_ptr<Loading_Screen> Loading_Screen::create() { return Create_Of<Loading_Screen>(); }

bool Loading_Screen::init() {
  Second_CNT = 0.0f;
  Engine::get().audio().stop_all_effects();
  BridgeClass::Hide_Icon_Ad();

  Loading_Layer = add(Layer::make());

  Background = Loading_Layer->add(Sprite::make("LD_BG.png"));
  Background->set_position(320, 568);

  Title_Sprite = Loading_Layer->add(Sprite::make("LD_Title.png"));
  Title_Sprite->set_position(320, 650);
  Title_Sprite->set_scale(Item_Scale);

  Loading_Back = Loading_Layer->add(Sprite::make("LD_Progress_Back.png"));
  Loading_Back->set_position(320, Max_Gap_HEIGHT * 0.6f + 400.0f);
  Loading_Back->set_scale(Item_Scale);

  Loading_Bar = Loading_Back->add(ProgressBar::make("LD_Progress_Up.png"));
  // Bar and text are children of the frame, so their places count from the frame's own corner and
  // its Item_Scale applies to them too.
  const Size bar = Loading_Bar->content_size();
  Loading_Bar->set_position(bar.w / 2.0f, bar.h / 2.0f);
  // The fill starts at the left edge and grows in width only.
  Loading_Bar->set_midpoint({0.0f, 1.0f});
  Loading_Bar->set_bar_change_rate({1.0f, 0.0f});
  Loading_Bar->set_percentage(0.0f);

  Loading_Text = Loading_Back->add(Sprite::make("LD_Loading_1.png"));
  Loading_Text->set_position(bar.w / 2.0f, bar.h / 2.0f - 150.0f);

  More_Games_Btn = Loading_Layer->add(Sprite::make("BT_MORE.png"));
  More_Games_Btn->set_position(-400, 150);
  More_Games_Btn->set_visible(false);

  // Child of the screen itself, not of Loading_Layer, so the layer's scaling at the end of init
  // leaves it alone; Icon_Show passes its position to the ad bridge unconverted.
  Icon_Frame = add(Sprite::make("Icon_Ad.png"));
  Icon_Frame->set_position(320, 150);
  Icon_Frame->set_visible(false);
  Icon_Frame->run(act::forever(act::seq(act::scale_to(0.5f, 0.95f, 1.1f), act::scale_to(0.5f, 1.0f, 1.05f))));

  // True once the launch branch below has run, since that branch sets it.
  if (First_Time_Enter) {
    // Hand-over between levels: ads while the bar fills, then the next scene.
    More_Games_Btn->set_position(100, 150);
    More_Games_Btn->set_visible(true);
    Frame_Animation_WO_SOUND(Loading_Text, 0.0f, 1, 4, "LD_Loading_", 4, 0.18f);
    Title_Sprite->stop_all_actions();
    Title_Sprite->set_visible(false);
    Loading_Bar->run(act::progress_to(5.0f, 100.0f));
    BridgeClass::LO_Show_Box_Ad();
    // Same 5 s as the bar's fill, so change both together. Icon_Hide at 4.8 s takes the icon ad
    // down 0.2 s before the scene changes.
    schedule_once("Replace_Scene", 5.0f, [this] { Replace_Scene(); });
    schedule_once("Icon_Show", 0.1f, [this] { Icon_Show(); });
    schedule_once("Icon_Hide", 4.8f, [this] { Icon_Hide(); });
  } else {
    // The launch screen: the title hops from side to side until the title screen comes.
    Loading_Text->set_visible(false);
    // Each hop tilts out and back by the same angle within its 1 s jump, so the endless loop never
    // drifts. One round lasts 1 + 0.15 + 1 = 2.15 s.
    auto hop = [](float tilt) {
      return act::together(act::jump_by(1.0f, {0.0f, 0.0f}, 50.0f, 1),
                           act::seq(act::rotate_by(0.5f, tilt), act::rotate_by(0.5f, -tilt)));
    };
    Title_Sprite->run(act::forever(act::seq(hop(10.0f), act::delay(0.15f), hop(-10.0f))));
    First_Time_Enter = true;
    Loading_Bar->run(act::progress_to(5.0f, 100.0f));
    schedule_once("MainScreen_Scene", 5.0f, [this] { MainScreen_Scene(); });
  }

  MultiTouchHandlers touches;
  touches.began = [this](const std::vector<Touch>& t) { onTouchesBegan(t); };
  touches.moved = [this](const std::vector<Touch>& t) { onTouchesMoved(t); };
  touches.ended = [this](const std::vector<Touch>& t) { onTouchesEnded(t); };
  listen_all_touches(std::move(touches));
  Loading_Layer->set_scale(Max_ScaleX, Max_ScaleY);
  return true;
}

void Loading_Screen::MainScreen_Scene() {
  BridgeClass::LO_Hide_Box_Ad();
  Engine::get().stage().replace(Scene_Named("MainScreen"), Transition::TileFadeBottomLeft, 1.0f);
}

// The ad calls come before the lookup, so they happen even when no scene follows.
void Loading_Screen::Replace_Scene() {
  BridgeClass::Show_Admob_FullAd();
  BridgeClass::LO_Hide_Box_Ad();
  const std::string next = Level_First_Scene(Selected_Level, Minigame_Level);
  // A level id the game does not know keeps this screen up rather than guessing a scene.
  if (next.empty()) return;
  Engine::get().stage().replace(Scene_Named(next), Transition::Fade, 0.0f);
}

void Loading_Screen::Icon_Show() {
  // Checked once per visit, at 0.1 s. Both tests must pass, or the frame stays hidden too. With
  // the frame at (320, 150) the ad goes to (320, 163).
  if (Vendaro::isIconADLoaded() && Vendaro::getBannerHeight() >= 21) {
    BridgeClass::Show_Icon_Ad(Icon_Frame->x(), Icon_Frame->y() + 13.0f, 105.0f, 120.0f);
    Icon_Frame->set_visible(true);
  }
}

void Loading_Screen::Icon_Hide() {
  Icon_Frame->set_visible(false);
  BridgeClass::Hide_Icon_Ad();
}

void Loading_Screen::onTouchesBegan(const std::vector<Touch>& touches) {
  if (touches.empty()) return;
  if (PopupOpen) return;
  // The button lives in the compensated layer, so the finger is compared in that layer's space
  // (on screens that are not 640:1136 the plain screen space would miss the drawn button). A
  // hidden button is not there for the finger, even where a wide window shows its spot.
  const Vec2 p = Loading_Layer->to_node(touches.front().location);
  if (!More_Games_Btn->visible() || !More_Games_Btn->bounding_box().contains(p)) return;
  // The tap sequence counts as running for 0.15 + 0.15 + 1 = 1.3 s. Its closing delay keeps this
  // guard up for a second after MoreGame is called, so quick repeated taps do not call it again.
  if (More_Games_Btn->is_running_action()) return;
  Play_Effect("Tap_Button.mp3");
  More_Games_Btn->run(act::seq(act::scale_to(0.15f, 0.9f), act::scale_to(0.15f, 1.0f),
                               act::call([] { BridgeClass::MoreGame(); }), act::delay(1.0f)));
}

void Loading_Screen::onTouchesMoved(const std::vector<Touch>& touches) {
  if (!touches.empty()) (void)to_node(touches.front().location);
}

void Loading_Screen::onTouchesEnded(const std::vector<Touch>& touches) {
  if (!touches.empty()) (void)to_node(touches.front().location);
}
