/*
 * Runs a drag-and-match round on top of Activity_Scene, whose step machine and cursor it uses.
 * Build_Scene lays out the shelf and silhouettes, Enter_Effect shuffles the foods, and
 * Tool_Entry_Exit opens play by bringing Step_CNT to 0. A touch then copies the picked food's name
 * to Tool_Cursor, and each move compares that name and position with the silhouettes. Tags hold
 * the progress: -1 is still open, 1 is finished, and six finished silhouettes lead to View_Done.
 */
#include "minigames/FoodCollect_View.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {}  // namespace

FoodCollect_View::FoodCollect_View() : Activity_Scene("FoodCollect_View", FCV_STN, FCV_Hand) {
  Config.Report_Screen_Name = false;
  Config.Direction = 1;
  Config.Background = "FCV_BG.png";
  Config.Step_Count = 1;
  Config.Enter_Effect_Delay = 0.5f;
  Config.Retry_Hint_Delay = 0.2f;
  Config.Tool_Flies_Back = true;
  Config.End = Scene_End::Nothing;
}

bool FoodCollect_View::Build_Scene() {
  Title_Panel = add(Sprite::make("FCV_Title_Panel.png"));
  Title_Panel->set_position(315, 766);
  Title_Panel->set_scale(Item_Scale);
  Title_Text = add(Sprite::make("FCV_Title.png"));
  Title_Text->set_position(315, 762);
  Title_Text->set_scale(Item_Scale);
  Jelly_effect(Title_Text, 0.0f, -1);

  Food_Panel = add(Sprite::make("FCV_FoodPanel.png"));
  Food_Panel->set_position(319, 370);
  Food_Panel->set_scale(Item_Scale);

  for (int j = 1; j <= 10; ++j) {
    Sprite* food = add(Sprite::make(Numbered("FCV_Food_Item_Thumb_%d.png", j)));
    food->set_position(Slot_Positions[static_cast<std::size_t>(j)]);
    food->set_scale(Item_Scale);
    food->set_name(Food_Names[static_cast<std::size_t>(j)]);
    Food_Thumbs[static_cast<std::size_t>(j)] = food;
  }
  for (int i = 1; i <= 6; ++i) {
    Sprite* shadow = add(Sprite::make(Numbered("FCV_FoodShdow_%d.png", i)));
    shadow->set_position(Silhouette_Positions[static_cast<std::size_t>(i)]);
    shadow->set_scale(Item_Scale);
    // The silhouette carries the name of the food it waits for, which is what a match compares.
    // Silhouette 1 reads Silhouette_Food[1] = 2 and is named "Banana".
    shadow->set_name(Food_Names[static_cast<std::size_t>(Silhouette_Food[static_cast<std::size_t>(i)])]);
    Food_Shadows[static_cast<std::size_t>(i)] = shadow;
  }

  // One random bit picks the shelf order for this visit.
  const bool bit = (Engine::get().random().next_u32() & 1u) != 0;
  Slot_Order = bit ? Order_Bit_Set : Order_Bit_Clear;
  return true;
}

void FoodCollect_View::Enter_Effect() {
  // The shelf shuffles: each food slides to its slot, one a tenth of a second after the other.
  for (int j = 1; j <= 10; ++j) {
    // Slot_Order is indexed by food and gives a slot. With Order_Bit_Set, food 1 goes to slot 6 at
    // (328, 481) after 0.1 s; food 10 starts at 1.0 s and lands at 1.5 s.
    const Vec2 slot = Slot_Positions[static_cast<std::size_t>(Slot_Order[static_cast<std::size_t>(j)])];
    Food_Thumbs[static_cast<std::size_t>(j)]->run(
        act::seq(act::delay(static_cast<float>(j * 0.1)), act::move_to(0.5f, slot)));
  }
  // The step machine starts a second after the shuffle begins (not from the template's timer).
  unschedule("Tool_Entry_Exit");
  Schedule_Tool_Entry_Exit(1.0f);
}

void FoodCollect_View::Tool_Entry_Exit() {
  ++Step_CNT;
  if (Step_CNT != 0) return;
  for (int j = 1; j <= 10; ++j) {
    Food_Thumbs[static_cast<std::size_t>(j)]->run(
        act::forever(act::seq(act::scale_to(0.2f, 0.55f), act::scale_to(0.2f, Item_Scale))));
  }
  // Counted from the step start at 1.0 s, this falls at 1.51 s, just after the last food has
  // landed, so the hand points at the banana's final place.
  Schedule_Tool_Indication(0.51f);
}

void FoodCollect_View::Tool_Indication() {
  Hide_Hint_Parts();
  if (Step_CNT != 0 || Food_Placed) return;
  // The hand swings between the banana and its silhouette until the first match.
  if (Hand_Indication* hand = Hand())
    hand->TowWayMove(Layer_Position(Food_Thumbs[2]), Food_Shadows[1]->position(), -90, 0.0f, 0.5f, -1);
}

Sprite* FoodCollect_View::Step_Tool(int step) {
  // Picked_Food is 0 until a food has been touched, so the range check keeps the unused entry 0
  // from being returned.
  if (step != 0 || Picked_Food < 1 || Picked_Food > 10) return nullptr;
  return Food_Thumbs[static_cast<std::size_t>(Picked_Food)];
}

void FoodCollect_View::Scene_Touch_Began(Vec2 at) {
  if (Step_CNT != 0) return;
  for (int j = 1; j <= 10; ++j) {
    Sprite* food = Food_Thumbs[static_cast<std::size_t>(j)];
    // Foods get tag 1 once all silhouettes are filled, which closes the shelf to further picks.
    if (!food->visible() || food->tag() != -1 || !Hit(food, at)) continue;
    Picked_Food = j;
    Tool_Cursor->set_name(food->name());
    Click_Common_Action(food, Numbered("FCV_Food_Item_%d.png", j), at);
    return;
  }
}

void FoodCollect_View::Tool_Moved(Vec2 /*at*/) {
  if (Step_CNT == 0) Match_Foods_Action();
}

// Called on every move, so a food locks in without being released. Both rectangles are 20 by 20,
// so they meet when the centres are less than 20 apart on each axis: a silhouette centred at (113,
// 334) accepts a cursor centred at (130, 350). The tag test keeps a filled silhouette from
// matching twice.
void FoodCollect_View::Match_Foods_Action() {
  const Vec2 c = Tool_Cursor->bounding_box().center();
  const Rect held(c, {20.0f, 20.0f});
  Sprite* match = nullptr;
  int match_index = 0;
  for (int i = 1; i <= 6; ++i) {
    Sprite* shadow = Food_Shadows[static_cast<std::size_t>(i)];
    const Rect spot(shadow->bounding_box().center(), {20.0f, 20.0f});
    if (held.intersects(spot) && shadow->tag() == -1 && Tool_Cursor->name() == shadow->name()) {
      match = shadow;
      match_index = i;
      break;
    }
  }
  if (!match) return;

  Reset_Began();
  Food_Placed = true;
  Tool_Cursor->set_visible(false);
  match->set_tag(1);
  Tool_Done_Particle(match->position());
  BridgeClass::Vibrate(20);
  match->set_picture(
      Numbered("FCV_Food_Item_%d.png", Silhouette_Food[static_cast<std::size_t>(match_index)]));

  // Any silhouette without tag 1 ends the call here, and play goes on. Otherwise the foods are
  // locked and their endless pulsing stops.
  for (int i = 1; i <= 6; ++i)
    if (Food_Shadows[static_cast<std::size_t>(i)]->tag() != 1) return;
  for (int j = 1; j <= 10; ++j) {
    Food_Thumbs[static_cast<std::size_t>(j)]->set_tag(1);
    Food_Thumbs[static_cast<std::size_t>(j)]->stop_all_actions();
  }
  Schedule_View_Done(0.51f);
}

void FoodCollect_View::View_Done() {
  Title_Text->stop_all_actions();
  // The jelly effect may be stopped halfway, so the title's scale is put back by hand.
  Title_Text->set_scale(Item_Scale);
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  Particle(this, {320.0f, 568.0f}, 0.2f, true, 1);
  run(act::seq(act::delay(2.0f), act::call([this] {
                 if (Setting_Panel* hud = STN()) hud->Level_Complete_Call();
               })));
}
