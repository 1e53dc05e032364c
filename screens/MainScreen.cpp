/*
 * Builds the title scene, plays its entrance and reacts to three buttons. init places everything,
 * mostly hidden, off screen or at scale 0, then two timers start the show: Enter_Move sets clouds
 * and bus going, and Enter_Effect brings in the title and buttons. The bus's arrival leads to
 * Boy_Action, which schedules Bus_Action for the moment the boy's walk ends. Input stays off for
 * the first 3 s, and a tap on play locks it again until LevelScreen replaces this scene.
 */
#include "screens/MainScreen.h"

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/ui/particles.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

namespace act = eng::act;

namespace {

// Place, draw order and scale of one part. Negative z puts a part behind the body picture: the
// pupils at -1 lie over the eye whites at -2, and both show from behind the face.
struct Part_Place {
  eng::Vec2 at;
  int z;
  float scale;
};

// The boy's parts in the body picture's own coordinates: eye whites, pupils, eyelids, mouth and
// hands as in every scene with the character, then his hair, shirt, shorts, shoes, cap and the
// school bag on his back.
constexpr Part_Place kBoy_Parts[12] = {
    {{534.9f, 1531.59f}, -2, 1.0f},   // 2 eye whites
    {{537.28f, 1510.16f}, -1, 1.0f},  // 3 pupils
    {{534.9f, 1543.49f}, 1, 1.6f},    // 4 eyelids
    {{539.66f, 1374.45f}, 1, 1.0f},   // 5 mouth
    {{177.76f, 926.83f}, 1, 1.0f},    // 6 left hand
    {{865.85f, 926.83f}, 1, 1.0f},    // 7 right hand
    {{534.9f, 1682.5f}, 1, 1.0f},     // 8 hair
    {{534.9f, 1010.0f}, 1, 1.0f},     // 9 shirt
    {{534.9f, 640.0f}, 1, 1.0f},      // 10 shorts
    {{534.9f, 80.0f}, 1, 1.0f},       // 11 shoes
    {{534.9f, 1775.5f}, 1, 1.0f},     // 12 cap
    {{534.9f, 1050.0f}, -2, 1.0f},    // 13 school bag, behind him
};

constexpr float kBus_Scale = Item_Scale - 0.15f;

}  // namespace

std::unique_ptr<eng::Scene> MainScreen::createScene() { return Scene_Of<MainScreen>("MainScreen"); }

std::unique_ptr<MainScreen> MainScreen::create() { return Create_Of<MainScreen>(); }

bool MainScreen::init() {
  eng::Engine& engine = eng::Engine::get();
  BridgeClass::Show_Top_Banner_Ad();
  engine.audio().stop_all_effects();
  // Must be set before the panel is created below, which depends on it.
  Selected_Level = -1;
  Direction = 2;
  BridgeClass::Screen_Name("MainScreen");

  // With Selected_Level -1 the HUD hides its home and level buttons and its yes ends the app.
  auto hud = Setting_Panel::create();
  // If the panel cannot be created the scene still runs without it, so later uses of panel and
  // MS_STN check for null.
  Setting_Panel* panel = hud ? add(std::move(hud), 3) : nullptr;
  MS_STN = panel;

  Apply_Music_Switch();

  const float gW = Max_Gap_WIDTH;
  const float gH = Max_Gap_HEIGHT;
  eng::Random& rnd = engine.random();

  Sky = add(eng::Sprite::make("MS_BG_SKY.png"));
  Sky->set_position(320, 568);

  // Clouds start without a picture and stay blank until Enter_Move gives them one at 0.1 s. Being
  // added between sky and ground keeps them behind the ground.
  for (eng::Sprite*& cloud : Cloud_Sprites) {
    cloud = add(eng::Sprite::make_empty());
    const float x = static_cast<float>(rnd.uniform_int(-100, 800));
    const float y = static_cast<float>(rnd.uniform_int(600, 1136));
    cloud->set_position(x, y);
    cloud->set_opacity(static_cast<std::uint8_t>(rnd.uniform_int(150, 200)));
    cloud->set_scale(rnd.uniform_float(0.4f, 0.6f));
  }

  Ground = add(eng::Sprite::make("MS_BG.png"));
  Ground->set_position(320, 568);

  Title = add(eng::Sprite::make("LD_Title.png"), 1);
  Title->set_scale(Item_Scale);
  // Parked above the screen: Enter_Effect moves it down by 1000, so it lands at y 875. Change the
  // two numbers together.
  Title->set_position(250, 1875);
  Title->set_visible(false);

  More_Games_Btn = add(eng::Sprite::make("BT_MORE.png"));
  More_Games_Btn->set_scale(0.0f);
  More_Games_Btn->set_position(gW + 590, gH + 740);

  Title_Boy = add(eng::Sprite::make("Main_Char_1.png"));
  Title_Boy->set_scale(0.14f);
  // Anchored at the feet, so when Boy_Action scales him he grows upward from where he stands.
  Title_Boy->set_anchor({0.5f, 0.0f});
  Title_Boy->set_visible(false);
  Title_Boy->set_position(120, 222);
  for (int n = 2; n <= 13; ++n) {
    // Picture numbers start at 2 and the table at 0: picture 4, the eyelids, takes entry 2 with
    // scale 1.6.
    const Part_Place& place = kBoy_Parts[n - 2];
    eng::Sprite* part = Title_Boy->add(eng::Sprite::make(Numbered("Main_Char_%d.png", n)), place.z);
    part->set_position(place.at);
    part->set_scale(place.scale);
    Boy_Parts[n - 2] = part;
  }
  Boy_Eyelids = Boy_Parts[4 - 2];

  Title_Bus = add(eng::Sprite::make("MS_Bus.png"));
  Title_Bus->set_scale(kBus_Scale);
  // The position is the bus's right edge, so at x -50 the whole bus is off screen to the left.
  Title_Bus->set_anchor({1.0f, 0.5f});
  Title_Bus->set_position(-50, 279);
  // -1 marks the first drive-off as still to come; Bus_Action branches on it.
  Title_Bus->set_tag(-1);
  Bus_Tyres[0] = Title_Bus->add(eng::Sprite::make("MS_Bus_Tyre.png"));
  // The wheel arches of the bus picture (its lower corners, front wheel first).
  Bus_Tyres[0]->set_position(790.0f, 110.0f);
  Bus_Tyres[1] = Title_Bus->add(eng::Sprite::make("MS_Bus_Tyre.png"));
  Bus_Tyres[1]->set_position(250.0f, 106.0f);
  Bus_Tyres[1]->set_scale(1.1f);

  Play_Btn = add(eng::Sprite::make("MS_Play.png"));
  Play_Btn->set_scale(0.0f);
  Play_Btn->set_position(150, 80);

  Play_Particle = add(eng::ParticleSystem::make("PlayParticle.plist"));
  Play_Particle->set_position(Play_Btn->position());
  Play_Particle->set_scale(Item_Scale);
  Play_Particle->stop();

  Privacy_Btn = add(eng::Sprite::make("BT_privacy_policy.png"));
  Privacy_Btn->set_scale(0.0f);
  Privacy_Btn->set_position(gW + 590, gH + 840);

  eng::MultiTouchHandlers handlers;
  handlers.began = [this](const std::vector<eng::Touch>& touches) {
    if (!touches.empty()) onTouchesBegan(touches.front());
  };
  handlers.moved = [](const std::vector<eng::Touch>&) {};
  handlers.ended = [](const std::vector<eng::Touch>&) {};
  Touch_Listener = listen_all_touches(std::move(handlers));

  set_scale(Max_ScaleX, Max_ScaleY);
  // The panel is a child of this scaled layer, so the inverse scale cancels out: 1.25 on the layer
  // and 0.8 on the panel give 1.
  if (panel) panel->set_scale(1.0f / Max_ScaleX, 1.0f / Max_ScaleY);

  schedule_once("Enter_Effect", 1.0f, [this] { Enter_Effect(); });
  schedule_once("Enter_Move", 0.1f, [this] { Enter_Move(); });
  // Play reaches full size at 1 + 1.5 + 0.5 = 3 s, just as input opens. The other two finish at
  // 3.24 s and 3.48 s, and until then their running-action checks turn taps away.
  Touch_Duration(3.0f);
  return true;
}

void MainScreen::Enter_Effect() {
  BridgeClass::Show_Overlay_Ad();
  Play_Effect("PanelIn.mp3");

  eng::Sprite* title = Title;
  title->set_visible(true);
  // The endless loop is started from a call because it may begin only after the title has landed.
  // One round takes 3 s of waits and jumps plus three sways of 2.5 s, 10.5 s in all.
  title->run(act::seq(
      act::back_out(act::move_by(1.0f, {0.0f, -1000.0f})), act::call([title] {
        auto sway =
            act::seq(act::rotate_to(1.0f, -6.0f), act::rotate_to(1.0f, 6.0f), act::rotate_to(0.5f, 0.0f));
        title->run(act::forever(act::seq(act::delay(1.0f), act::jump_by(1.0f, {0.0f, 0.0f}, 50.0f, 2),
                                         act::delay(1.0f), act::repeat(sway, 3))));
      })));

  eng::Sprite* play = Play_Btn;
  play->run(act::seq(act::delay(1.5f), act::call([] { Play_Effect("Button_Scale.mp3"); }),
                     act::scale_to(0.5f, 0.65f),
                     act::call([play] { play->run(Pulse_Loop(1.0f, 0.6f, 0.65f)); })));

  // The pop-in ends and leaves the button idle, which onTouchesBegan needs: it ignores these two
  // buttons while an action runs.
  auto pop_in = [](eng::Sprite* button, float wait) {
    button->run(act::seq(act::delay(wait), act::call([] { Play_Effect("Button_Scale.mp3"); }),
                         act::back_out(act::scale_to(0.5f, Item_Scale))));
  };
  pop_in(Privacy_Btn, 1.74f);
  pop_in(More_Games_Btn, 1.98f);
}

void MainScreen::Enter_Move() {
  eng::Random& rnd = eng::Engine::get().random();
  for (std::size_t i = 0; i < Cloud_Sprites.size(); ++i) {
    eng::Sprite* cloud = Cloud_Sprites[i];
    cloud->set_picture(Numbered("MS_Cloud_%d.png", static_cast<int>(i % 2) + 1));
    const float to_x = static_cast<float>(rnd.uniform_int(1500, 1700));
    const float seconds = static_cast<float>(rnd.uniform_int(25, 50));
    const float back_x = -static_cast<float>(rnd.uniform_int(100, 300));
    const float back_y = static_cast<float>(rnd.uniform_int(600, 1100));
    // The random values and the target height are fixed here, not drawn anew each lap. From the
    // second lap on, a cloud starts at back_y and slants towards its first height.
    cloud->run(
        act::forever(act::seq(act::move_to(seconds, {to_x, cloud->y()}), act::place({back_x, back_y}))));
  }

  // Four turns of 0.5 s match the 2 s roll of the bus, so the tyres stop when it does.
  for (eng::Sprite* tyre : Bus_Tyres) tyre->run(act::repeat(act::rotate_by(0.5f, 360.0f), 4));

  // The right edge rolls from x -50 to 450, then the bus dips and settles before the boy appears.
  Title_Bus->run(act::seq(
      act::move_by(2.0f, {500.0f, 0.0f}),
      act::together(act::scale_to(0.2f, Item_Scale - 0.145f, kBus_Scale), act::rotate_by(0.2f, 1.0f)),
      act::together(act::scale_to(0.2f, kBus_Scale), act::rotate_by(0.2f, -1.0f)),
      act::call([this] { Boy_Action(); })));
}

void MainScreen::Boy_Action() {
  eng::Sprite* boy = Title_Boy;
  boy->set_visible(true);
  // The three legs take 1 + 2 + 2 = 5 s, the delay given to Bus_Action below. He is added before
  // the bus and so walks behind it until the z change brings him in front. The rocking runs beside
  // this and touches only rotation.
  boy->run(act::seq(act::together(act::move_to(1.0f, {124.0f, 300.0f}), act::scale_to(1.0f, 0.17f)),
                    act::move_to(2.0f, {522.0f, 315.0f}), act::call([boy] { boy->set_z(1); }),
                    act::together(act::move_to(2.0f, {500.0f, 0.0f}), act::scale_to(2.0f, 0.25f))));
  boy->run(act::repeat(act::seq(act::rotate_to(0.2f, 2.0f), act::rotate_to(0.2f, -2.0f)), 13));

  Boy_Eyelids->run(Blink_Loop(0.2f));

  schedule_once("Bus_Action", 5.0f, [this] { Bus_Action(); });
}

void MainScreen::Bus_Action() {
  eng::Sprite* bus = Title_Bus;
  const float y = bus->y();
  // The first call bounces, drives off and schedules a second call after 7 s. That one finds tag 1
  // and starts the endless loop, so no third call is needed.
  if (bus->tag() == -1) {
    auto bounce = [] {
      return act::seq(act::scale_to(0.15f, kBus_Scale, Item_Scale - 0.16f), act::scale_to(0.15f, kBus_Scale));
    };
    bus->run(act::seq(bounce(), bounce(), act::move_by(4.0f, {1700.0f, 0.0f}), act::place({-500.0f, y}),
                      act::call([this, bus] {
                        bus->set_tag(1);
                        schedule_once("Bus_Action", 7.0f, [this] { Bus_Action(); });
                      })));
  } else {
    // The horn sounds on every second pass, never on the first drive-off.
    bus->run(
        act::forever(act::seq(act::move_to(8.0f, {1700.0f, y}), act::place({-500.0f, y}), act::call([bus] {
                                // The tag counts finished passes from 1, so the horn sounds at 2,
                                // 4, 6 and so on, with the bus back at its left start.
                                bus->set_tag(bus->tag() + 1);
                                if (bus->tag() % 2 == 0) Play_Effect("Bus_Horn.mp3");
                              }))));
  }
  Keep_Tyres_Turning();
}

void MainScreen::Keep_Tyres_Turning() {
  for (eng::Sprite* tyre : Bus_Tyres) {
    // Bus_Action runs twice; without this check the second call would stack another rotation on
    // tyres already turning.
    if (!tyre->is_running_action()) tyre->run(act::forever(act::rotate_by(0.8f, 360.0f)));
  }
}

void MainScreen::Touch_Enable() { set_listener_enabled(Touch_Listener, true); }

void MainScreen::Touch_Disable() { set_listener_enabled(Touch_Listener, false); }

void MainScreen::Touch_Duration(float t) {
  Touch_Disable();
  // Drops a timer still pending from an earlier pause, which would otherwise end the new one too
  // soon.
  unschedule("Touch_Enable");
  schedule_once("Touch_Enable", t, [this] { Touch_Enable(); });
}

void MainScreen::Tap_Sound() { Play_Effect("Tap_Button.mp3"); }

// Ends at Item_Scale, so it suits only buttons that rest at that scale; play rests near 0.6 and
// has its own sequence. The callback runs after 0.3 s.
void MainScreen::Bounce_Then(eng::Sprite* button, std::function<void()> then) {
  button->run(act::seq(act::scale_to(0.15f, Item_Scale - 0.1f), act::scale_to(0.15f, Item_Scale),
                       act::call(std::move(then))));
}

void MainScreen::Open_Privacy_Page() {
  const std::string address = eng::Engine::get().settings().get_text(kPrivacy_URL_Key);
  if (address.empty()) {
    eng::log("MainScreen", "no privacy-policy address set (setting %s)", kPrivacy_URL_Key);
    return;
  }
  // The opener accepts only http and https addresses and never runs a shell.
  eng::Engine::get().url().open(address);
}

void MainScreen::onTouchesBegan(const eng::Touch& touch) {
  if (PopupOpen) return;
  const eng::Vec2 at = to_node(touch.location);

  // Play pulses endlessly, so a running action cannot tell whether it was pressed; the tag does,
  // and setting it to 1 lets only one tap through.
  if (Play_Btn->bounding_box().contains(at) && Play_Btn->tag() == -1) {
    eng::Engine::get().audio().stop_all_effects();
    Play_Btn->set_tag(1);
    Play_Effect("Sparkle.mp3");
    Play_Particle->restart();
    // No timer turns input back on here: the scene is replaced 1.3 s later.
    Touch_Disable();
    if (Setting_Panel* hud = MS_STN.get()) {
      hud->Icon_Hide();
      hud->Scene_Leaving();
    }
    // The pulse loop also sets the scale and would fight the press animation, so it is stopped
    // first and the scale put back to a known 0.6.
    Play_Btn->stop_all_actions();
    Play_Btn->set_scale(0.6f);
    Play_Btn->run(
        act::seq(act::scale_to(0.15f, 0.55f), act::scale_to(0.15f, 0.6f), act::delay(1.0f), act::call([] {
                   eng::Engine::get().stage().replace(Scene_Named("LevelScreen"),
                                                      eng::Transition::TileFadeTopRight, 1.0f);
                 })));
    return;
  }
  if (More_Games_Btn->bounding_box().contains(at) && !More_Games_Btn->is_running_action()) {
    Tap_Sound();
    Touch_Duration(1.0f);
    Bounce_Then(More_Games_Btn, [] { BridgeClass::MoreGame(); });
    return;
  }
  if (Privacy_Btn->bounding_box().contains(at) && !Privacy_Btn->is_running_action()) {
    Tap_Sound();
    Touch_Duration(1.0f);
    Bounce_Then(Privacy_Btn, [this] { Open_Privacy_Page(); });
  }
}
