/*
 * Plays a pairs memory game in which card k and card k + 6 show the same picture. The layout comes
 * from the global ObjectValue, which init advances at once for the next game. Touches mark cards
 * in Card_Open; two marked cards schedule either ObjectComplete or ScaleIN, and Check_Pending
 * blocks further turning until that timer has run. Pair_Done collects the found pairs, and once it
 * is full View_Done replaces the scene with a new game.
 */
#include "minigames/MatchPuzzle_View.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/ui/label.h"
#include "engine/ui/menu.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"
#include "minigames/Minigame_Support.h"

namespace act = eng::act;

namespace {

// The seven arrangements; the first also serves ObjectValue 7 (after the last one).
constexpr MatchPuzzle_View::Arrangement kArrangements[7] = {
    {{11, 21, 31, 14, 24, 34, 33, 23, 13, 12, 22, 32}, 1},
    {{11, 34, 33, 32, 31, 22, 23, 24, 21, 14, 13, 12}, 2},
    {{33, 14, 12, 34, 23, 32, 22, 31, 21, 13, 11, 24}, 3},
    {{24, 11, 13, 21, 31, 22, 32, 23, 34, 12, 14, 33}, 4},
    {{21, 31, 22, 32, 23, 34, 12, 14, 33, 24, 11, 13}, 5},
    {{32, 23, 34, 12, 14, 33, 24, 11, 13, 21, 31, 22}, 6},
    {{12, 14, 33, 24, 11, 13, 21, 31, 22, 32, 23, 34}, 7},
};

// Shared by the running count and the fixed total, so the two labels look alike side by side.
std::unique_ptr<eng::Label> Score_Text(const std::string& text) {
  auto label = eng::Label::make(text, "MyriadPro-Regular.otf", 80);
  label->set_fill(eng::kBlack);
  label->set_outline(eng::kWhite, 1);
  label->set_scale(Item_Scale);
  return label;
}

}  // namespace

std::unique_ptr<eng::Scene> MatchPuzzle_View::createScene() {
  return Scene_Of<MatchPuzzle_View>("MatchPuzzle_View");
}

std::unique_ptr<MatchPuzzle_View> MatchPuzzle_View::create() { return Create_Of<MatchPuzzle_View>(); }

// The seven arrangements form a ring through their next values: 6 picks the last one, whose next
// is 7; 7 falls back to the first, whose next is 1.
MatchPuzzle_View::Arrangement MatchPuzzle_View::Arrangement_For(int object_value) {
  // Anything outside the seven (only ever 0 to 7 is stored) starts the round again.
  if (object_value < 1 || object_value > 6) return kArrangements[0];
  return kArrangements[object_value];
}

bool MatchPuzzle_View::init() {
  Direction = 1;
  BridgeClass::Screen_Name("MatchPuzzle_View");
  if (!minigame::Add_Hand_And_Hud(this, MPZLV_STN, MPZLV_Hand, 9, 9)) return false;
  Card_Open.fill(0);
  Pair_Done.fill(0);

  const Arrangement arrangement = Arrangement_For(ObjectValue);
  for (int k = 0; k < kCards; ++k) {
    // Tens give the column and units the row, both 1-based. Cell 34 becomes Grid_X[2] and
    // Grid_Y[3], the point (506, 170).
    const int cell = arrangement.cells[static_cast<std::size_t>(k)];
    Card_X[static_cast<std::size_t>(k)] = Grid_X[static_cast<std::size_t>(cell / 10 - 1)];
    Card_Y[static_cast<std::size_t>(k)] = Grid_Y[static_cast<std::size_t>(cell % 10 - 1)];
  }
  ObjectValue = arrangement.next;

  Scene_Bg = add(eng::Sprite::make("CLDRNKV_MatchPuzzleBg.png"));
  Scene_Bg->set_position(320, 568);
  Board_Frame = add(eng::Sprite::make("MM_TransparentBox.png"), 2);
  Board_Frame->set_position(325, 445);
  Board_Frame->set_scale(Item_Scale);

  for (int k = 0; k < kCards; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    eng::Sprite* back = add(eng::Sprite::make("MM_BackBox.png"), 4);
    // Backs fill the grid in plain order while pictures and covers follow the arrangement, so
    // Card_Backs[i] need not lie under card i. In the first arrangement card 3 has cell 14 and
    // sits at (138, 170), but Card_Backs[3] is at (138, 540).
    back->set_position(Grid_X[i % 3], Grid_Y[i / 3]);
    back->set_scale(Item_Scale);
    Card_Backs[i] = back;

    eng::Sprite* picture = add(eng::Sprite::make_empty(), 5);
    picture->set_position(Card_X[i], Card_Y[i]);
    picture->set_scale(Item_Scale);
    Card_Pictures[i] = picture;

    eng::Sprite* cover = add(eng::Sprite::make("MM_FrontBox.png"), 6);
    cover->set_position(Card_X[i], Card_Y[i]);
    cover->set_scale(Item_Scale);
    Card_Covers[i] = cover;
  }

  Score_Plate = add(eng::Sprite::make("ScorePanel.png"), 1);
  Score_Plate->set_position(300, Max_Gap_HEIGHT + 933);
  Score_Plate->set_scale(Item_Scale - 0.2f, Item_Scale);
  Score_Count = 0;
  Score_Label = add(Score_Text("0"), 2);
  Score_Label->set_position(260, Max_Gap_HEIGHT + 930);
  Total_Label = add(Score_Text("/  6"), 2);
  Total_Label->set_position(322, Max_Gap_HEIGHT + 930);

  Help_Button = add(eng::Sprite::make("HelpBtn.png"), 1);
  Help_Button->set_position(440, Max_Gap_HEIGHT + 930);
  Help_Button->set_scale(Item_Scale);
  Help_Button->set_opacity(255);

  ToolLoad();
  MP_ExitPopup();
  Help_Box->stop_all_actions();
  Help_Shade->stop_all_actions();
  // The popup is built once and stays in the layer; scale 0 is its closed state, which MP_NoClick
  // restores.
  Help_Box->set_scale(0.0f);
  Help_Shade->set_scale(0.0f);
  if (HELP_OPEN) {
    // Cleared before the delayed opening, so the next game does not open the help by itself again
    // unless the flag is set anew.
    HELP_OPEN = false;
    run(act::seq(act::delay(1.0f), act::call([this] { MP_PopupOpen(); })));
  }

  eng::TouchHandlers touches;
  touches.began = [this](const eng::Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const eng::Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const eng::Touch& t) { onTouchesEnded(t); };
  // A cancelled touch is handled like an ended one; both just record the point, since cards turn
  // when a touch begins.
  touches.cancelled = [this](const eng::Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));

  minigame::Fit_To_Screen(this, MPZLV_STN.get());
  return true;
}

void MatchPuzzle_View::ToolLoad() {
  // The remainder by kPairs gives both halves of a pair one picture: cards 0 and 6 both load
  // MM_Object_1_1.png.
  for (int k = 0; k < kCards; ++k)
    Card_Pictures[static_cast<std::size_t>(k)]->set_picture(Numbered("MM_Object_%d_1.png", k % kPairs + 1));
}

// Builds the help popup despite the name. The shade at z 7 and the box at z 8 lie above the card
// covers at z 6. The close button hangs under the box, so its position is in the box's own space
// and it scales along with the box.
void MatchPuzzle_View::MP_ExitPopup() {
  Help_Shade = add(eng::Sprite::make("Black_Screen.png"), 7);
  Help_Shade->set_position(320, 568);
  Help_Shade->set_scale(1.0f, 1.5f);
  Help_Shade->set_opacity(0);

  Help_Box = add(eng::Sprite::make("MM_HelpBox.png"), 8);
  Help_Box->set_position(320, 450);
  Help_Menu = Help_Box->add(eng::Menu::make());
  Help_Menu->set_position(0, 0);
  Close_Button = Help_Menu->add_item(
      eng::MenuItem::make("CloseBtn.png", "CloseBtn.png", [this](eng::MenuItem* b) { MP_NoClick(b); }));
  Close_Button->set_position(902, 830);
}

bool MatchPuzzle_View::Help_Shown() const { return Help_Button->opacity() != 255; }

void MatchPuzzle_View::MP_PopupOpen() {
  // An opacity just short of full marks the help as open.
  Help_Button->set_opacity(250);
  // Input stays off for the 0.25 s in which the popup grows; the callback at the end of the
  // shade's sequence turns it on again.
  Touch_Disable();
  Help_Box->run(act::scale_to(0.25f, Item_Scale));
  Help_Shade->set_opacity(200);
  Help_Shade->run(act::seq(act::scale_to(0.25f, 1.5f), act::call([this] { Touch_Enable(); })));
}

void MatchPuzzle_View::MP_NoClick(eng::MenuItem* /*sender*/) {
  eng::Engine::get().audio().stop_all_effects();
  Play_Effect("btn_click.mp3");
  // Input is enabled directly because stopping the shade's actions below also drops any callback
  // still waiting to do it.
  Touch_Enable();
  Help_Box->stop_all_actions();
  Help_Shade->stop_all_actions();
  Help_Box->set_scale(0.0f);
  Help_Shade->set_scale(0.0f);
  Help_Shade->set_opacity(0);
  Help_Button->set_opacity(255);
}

bool MatchPuzzle_View::Check_Pending() const {
  // These names must stay the same as those given to schedule_once in onTouchesBegan, or cards
  // could be turned while a try is being judged.
  return is_scheduled("ObjectComplete") || is_scheduled("ScaleIN");
}

bool MatchPuzzle_View::onTouchesBegan(const eng::Touch& touch) {
  Touch_Point = to_node(touch.location);
  if (PopupOpen) return true;

  // The running-action test ignores further taps during the button's 0.3 s bounce, before its
  // opacity marks the help as open.
  if (Help_Button->opacity() == 255 && !Help_Button->is_running_action() &&
      Help_Button->bounding_box().contains(Touch_Point)) {
    Tap_Sound();
    Help_Button->run(act::seq(act::scale_to(0.15f, 0.7f), act::scale_to(0.15f, Item_Scale),
                              act::call([this] { MP_PopupOpen(); })));
    return true;
  }

  // The two cards of a try are judged before more can be turned.
  if (Check_Pending()) return true;
  for (int k = 0; k < kCards; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // A cover is hidden only once its pair is found, so visibility tells whether the card is still
    // in play. The hit test uses the picture because a turned card's cover has shrunk to zero
    // height. Tapping an open card again just sets the same mark.
    if (Help_Button->opacity() != 255 || !Card_Covers[i]->visible() ||
        !Card_Pictures[i]->bounding_box().contains(Touch_Point))
      continue;
    Card_Open[i] = 1;
    TapSound();
    Card_Covers[i]->run(act::scale_to(0.1f, Item_Scale, 0.0f));
  }

  // Pair p consists of cards p - 1 and p + 5. With cards 2 and 8 open, p = 3 sees both marks and
  // is a match. With cards 0 and 7 open, p = 1 has one mark and finds card 7 in another pair, so
  // it is a mismatch. A single open card schedules nothing.
  for (int p = 1; p <= kPairs; ++p) {
    const int a = Card_Open[static_cast<std::size_t>(p - 1)];
    const int b = Card_Open[static_cast<std::size_t>(p + 5)];
    if (a == 1 && b == 1) {
      Found_Pair = p;
      schedule_once("ObjectComplete", 0.5f, [this] { ObjectComplete(0.5f); });
      continue;
    }
    if ((a == 1) != (b == 1)) {
      bool other_open = false;
      for (int k = 0; k < kCards; ++k)
        if (k % kPairs != p - 1 && Card_Open[static_cast<std::size_t>(k)] == 1) other_open = true;
      if (other_open) {
        // Clearing the marks here, inside the loop, keeps the other card's pair from scheduling
        // the same mismatch again: with cards 0 and 7, p = 2 then finds no mark.
        Card_Open.fill(0);
        // Turning a card takes 0.1 s, so the 0.3 s wait leaves the second picture in view for
        // about 0.2 s.
        schedule_once("ScaleIN", 0.3f, [this] { ScaleIN(0.3f); });
      }
    }
  }
  return true;
}

void MatchPuzzle_View::onTouchesMoved(const eng::Touch& touch) { Touch_Point = to_node(touch.location); }

void MatchPuzzle_View::onTouchesEnded(const eng::Touch& touch) { Touch_Point = to_node(touch.location); }

void MatchPuzzle_View::ScaleIN(float /*dt*/) {
  // All twelve covers are scaled back, whichever two were turned. Covers of found pairs are
  // invisible, so those pairs still show their pictures.
  for (eng::Sprite* cover : Card_Covers) cover->run(act::scale_to(0.1f, Item_Scale));
  Card_Open.fill(0);
  WrongSound();
}

void MatchPuzzle_View::ObjectComplete(float /*dt*/) {
  const int p = Found_Pair;
  if (p < 1 || p > kPairs) return;
  // For Found_Pair 3 this hides covers 2 and 8 and sets Pair_Done[2]. Hiding them also takes both
  // cards out of the touch test.
  Card_Covers[static_cast<std::size_t>(p - 1)]->set_visible(false);
  Card_Covers[static_cast<std::size_t>(p + 5)]->set_visible(false);
  Pair_Done[static_cast<std::size_t>(p - 1)] = 1;
  isScore();
  // The marks of a match are kept until now; left set, they would count as open cards in the next
  // try.
  Card_Open.fill(0);
  ToolComplete_Sound();
  schedule_once("IsComplete", 1.5f, [this] { IsComplete(1.5f); });
  run(act::seq(act::delay(0.5f), act::call([] { Appriciation(); })));
}

void MatchPuzzle_View::isScore() {
  ++Score_Count;
  Score_Label->set_text(std::to_string(Score_Count));
}

// Scheduled 1.5 s after each found pair, and it does nothing while any entry of Pair_Done is not
// yet 1.
void MatchPuzzle_View::IsComplete(float /*dt*/) {
  for (int done : Pair_Done)
    if (done != 1) return;
  GameOver(0.0f);
}

void MatchPuzzle_View::GameOver(float /*dt*/) { View_Done(); }

void MatchPuzzle_View::View_Done() {
  if (Setting_Panel* hud = MPZLV_STN.get()) {
    hud->Hide_All_Btn();
    hud->Icon_Hide();
  }
  Particle(this, {320.0f, 568.0f}, 0.2f, true, 6);
  // A fresh game with the next arrangement.
  run(act::seq(act::delay(1.0f), act::call([] {
                 eng::Engine::get().stage().replace(Scene_Named("MatchPuzzle_View"), eng::Transition::Fade,
                                                    0.5f);
               })));
}

void MatchPuzzle_View::WrongSound() { Play_Effect("Wrong_tap.wav"); }
void MatchPuzzle_View::ToolComplete_Sound() { Play_Effect("particle.mp3"); }
void MatchPuzzle_View::TapSound() { Play_Effect("btn_click.mp3"); }

// Unlike TapSound, which is for cards, this one serves the help button and also hides the hint
// hand.
void MatchPuzzle_View::Tap_Sound() {
  minigame::Hide_Hint(MPZLV_Hand.get());
  Play_Effect("Tap_Button.mp3");
}

void MatchPuzzle_View::Touch_Enable() { minigame::Set_Input(true); }
void MatchPuzzle_View::Touch_Disable() { minigame::Set_Input(false); }
