/*
 * Shows a room made of four swappable pictures and lets the player change each one from a side
 * list. A tap on a category thumbnail sets Current_Category and drives the side panel; a tap on a
 * list button then records the item in Selected_Items and swaps the picture. Running actions
 * double as input locks: while a panel slides or Apply_Timer counts, taps are dropped. The name of
 * Side_Panel holds its open or closed state, and a tag of -1 on the bar and the done button means
 * "not used yet".
 */
#include "levels/decoration/Decoration_View.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "engine/ui/scroll_list.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Indexed by category minus one, in the same order as Burst_Points, so the two tables have to be
// changed together.
constexpr Vec2 kDecor_At[Decoration_View::kCategories] = {{320, 568}, {320, 815}, {320, 519}, {320, 1043}};
constexpr Vec2 kThumb_At[Decoration_View::kCategories] = {{200, 115}, {425, 115}, {650, 115}, {875, 115}};
// Tall enough for five buttons 250 apart, whose centres run from 140 to 1140.
constexpr Size kScroll_Inner{134.0f, 1250.0f};
// Both slides are relative moves: an opening adds the offset and a closing subtracts it, so an
// unpaired call would leave the panel 500 units off.
constexpr Vec2 kPanel_Slide{-500.0f, 0.0f};
constexpr Vec2 kBar_Slide{0.0f, 500.0f};

// Both numbers count from 1: category 2 with item 3 gives DCORSNV_Use_Item_2_3.png.
std::string Use_Item(int category, int item) {
  return Numbered_Pair("DCORSNV_Use_Item_%d_%d.png", category, item);
}
std::string Thumb_Item(int category, int item) {
  return Numbered_Pair("DCORSNV_Thumb_Item_%d_%d.png", category, item);
}

}  // namespace

// No background, step count or hint offsets are set, because Build_Scene supplies the room picture
// itself and there are no tool steps.
Decoration_View::Decoration_View() : Activity_Scene("Decoration_View", DCORSNV_STN, DCORSNV_Hand) {
  Config.Direction = 1;
  Config.Enter_Effect_Delay = 0.0f;
  Config.First_Step_Delay = 1.0f;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Level_Complete;
}

bool Decoration_View::Build_Scene() {
  // A new visit starts with item 1 everywhere.
  Current_Category = 0;
  Selected_Items = {1, 1, 1, 1};
  // Item 1 is on show from the start but does not count as a choice; the done button needs a real
  // tap in each category.
  Category_Chosen = {};
  Apply_Count = 0;

  // An empty node that carries nothing but a delay action; while that runs, Scene_Touch_Began and
  // Panel_Button_Click ignore input.
  Apply_Timer = add(std::make_unique<Node>());

  for (int c = 1; c <= kCategories; ++c) {
    const std::size_t i = static_cast<std::size_t>(c - 1);
    Sprite* item = add(Sprite::make(Use_Item(c, Selected_Items[i])));
    item->set_position(kDecor_At[i]);
    // The room itself fills the screen; the rest stands in it.
    item->set_scale(c == 1 ? 1.0f : Item_Scale);
    Decor_Items[i] = item;
  }
  // The room picture takes the place of the base class's background.
  Scene_Bg = Decor_Items[0];

  Bench = add(Sprite::make("DCORSNV_Bench.png"));
  Bench->set_position(320, 142);
  Bench->set_scale(Item_Scale);

  Bottom_Panel = add(Sprite::make("DCORSNV_BtmPanel.png"));
  Bottom_Panel->set_scale(Item_Scale);
  // Starts below the screen; the 500 unit slide in Enter_Effect brings it to y = 70 -
  // Max_Gap_HEIGHT.
  Bottom_Panel->set_position(320, -430 - Max_Gap_HEIGHT);
  Bottom_Panel->set_visible(false);
  Bottom_Panel->set_name("CLOSE");
  for (int c = 1; c <= kCategories; ++c) {
    const std::size_t i = static_cast<std::size_t>(c - 1);
    Sprite* thumb = Bottom_Panel->add(Sprite::make(Numbered("DCORSNV_Main_Thumb_%d.png", c)));
    thumb->set_position(kThumb_At[i]);
    // Zero scale keeps the thumbnails unseen until Enter_Effect makes them grow.
    thumb->set_scale(0.0f);
    Category_Thumbs[i] = thumb;
  }

  Side_Panel = add(Sprite::make("DCORSNV_SidePanel.png"));
  Side_Panel->set_scale(Item_Scale);
  // Starts off to the right; opening moves it 500 units left, to x = 570 + Max_Gap_WIDTH.
  Side_Panel->set_position(Max_Gap_WIDTH + 1070, 475);
  Side_Panel->set_visible(false);
  Side_Panel->set_name("CLOSE");
  const Size panel = Side_Panel->content_size();
  Item_Scroll =
      Side_Panel->add(ScrollList::make(ScrollAxis::Vertical, {panel.w, panel.h * 0.94f}, kScroll_Inner));
  Item_Scroll->set_position(16, 20);
  Item_Scroll->set_bounce(true);
  Item_Scroll->set_visible(false);
  for (int k = 1; k <= kItems; ++k) {
    // Given the pictures of the chosen category each time the panel opens.
    auto button = ImageButton::make(Thumb_Item(1, k), Thumb_Item(1, k));
    // Item 1 sits lowest at y = 140 and item 5 highest at y = 1140, so jumping to the bottom shows
    // item 1 first.
    button->set_position(97.0f, 140.0f + 250.0f * static_cast<float>(k - 1));
    button->set_press_zoom(false);
    // The tag is the item number, read back when the pictures are changed and when the button is
    // tapped.
    button->set_tag(k);
    button->set_callback([this](ImageButton* b, TouchPhase phase) { Panel_Button_Click(b, phase); });
    // The list takes the button over; Item_Buttons keeps a plain pointer for pulsing and picture
    // changes.
    Item_Buttons[static_cast<std::size_t>(k - 1)] = Item_Scroll->add_item(std::move(button));
  }

  Done_Button = add(Sprite::make("BT_Done.png"));
  Done_Button->set_scale(Item_Scale);
  Done_Button->set_position(50 - Max_Gap_WIDTH, 840 + Max_Gap_HEIGHT);
  Done_Button->set_visible(false);
  return true;
}

// Slides the bar up, then pops the thumbnails in one after another, starting at 0, 0.24, 0.48 and
// 0.72 seconds. The list is made visible here, but its parent panel stays hidden until a category
// is chosen.
void Decoration_View::Enter_Effect() {
  Item_Scroll->set_visible(true);
  Item_Scroll->jump_to_bottom();
  Play_Effect("PanelIn.mp3");
  Bottom_Panel->set_visible(true);
  Bottom_Panel->run(act::seq(act::back_out(act::move_by(0.5f, kBar_Slide)), act::call([this] {
                               // The tag lets the thumbnails' entrance run once.
                               if (Bottom_Panel->tag() != -1) return;
                               Bottom_Panel->set_tag(1);
                               for (int k = 0; k < kCategories; ++k) {
                                 Sprite* thumb = Category_Thumbs[static_cast<std::size_t>(k)];
                                 thumb->run(act::seq(act::delay(0.24f * static_cast<float>(k)),
                                                     act::call([] { Play_Effect("Tool_Exit.mp3"); }),
                                                     act::show(), act::back_out(act::scale_to(0.5f, 1.0f))));
                               }
                             })));
}

void Decoration_View::Tool_Entry_Exit() {
  Touch_Disable();
  Tool_Indication();
}

void Decoration_View::Tool_Indication() {
  Hide_Hint_Parts();
  Touch_Enable();
}

// ---- touches ---------------------------------------------------------------------------------------

void Decoration_View::Scene_Touch_Began(Vec2 at) {
  // A slide is a relative move, so starting a second one midway would overlap the first and upset
  // the panel's position.
  if (Side_Panel->is_running_action() || Bottom_Panel->is_running_action() ||
      Apply_Timer->is_running_action())
    return;
  // The thumbnails are children of the bar, so their boxes are in its coordinates and the touch
  // has to be converted first.
  const Vec2 in_bar = Bottom_Panel->to_node(to_world(at));
  for (int c = 1; c <= kCategories; ++c) {
    Sprite* thumb = Category_Thumbs[static_cast<std::size_t>(c - 1)];
    if (thumb->bounding_box().contains(in_bar) && !thumb->is_running_action()) {
      Category_Touched(c);
      return;
    }
  }
  // The tag set below also tells Done_Btn_Enable not to offer the button again.
  if (Done_Button->visible() && Done_Button->tag() == -1 && Hit(Done_Button, at)) {
    Done_Button->stop_all_actions();
    Done_Button->set_scale(Item_Scale);
    Done_Button->set_visible(false);
    Done_Button->set_tag(1);
    Play_Effect("Sparkle.mp3");
    View_Done();
    return;
  }
  // Reached when neither a thumbnail nor the done button took the touch.
  if (Side_Panel->visible() && Room_Rect.contains(at)) Close_Panel();
}

// Loops without end, so whoever stops it must also set the scale back to 1, or the button stays at
// whatever size it had reached.
void Decoration_View::Pulse(Node* button) {
  button->run(act::forever(act::seq(act::scale_to(0.15f, 0.9f), act::scale_to(0.15f, 1.0f))));
}

// Current_Category must be set before Panel_Entry_Exit, which picks the thumbnail pictures by it.
void Decoration_View::Category_Touched(int category) {
  Tap_Sound();
  for (Sprite* thumb : Category_Thumbs) {
    thumb->stop_all_actions();
    thumb->set_scale(1.0f);
  }
  Scale_In_out(Category_Thumbs[static_cast<std::size_t>(category - 1)], 0.0f, -1);
  Current_Category = category;
  for (ImageButton* button : Item_Buttons) {
    button->stop_all_actions();
    button->set_scale(1.0f);
  }
  // Two steps from counting by 1 to counting by 0: for category 3 with item 4 chosen,
  // Selected_Items[2] is 4 and Item_Buttons[3] pulses.
  Pulse(Item_Buttons[static_cast<std::size_t>(Selected_Items[static_cast<std::size_t>(category - 1)] - 1)]);
  Panel_Entry_Exit();
}

void Decoration_View::Close_Panel() {
  Touch_Duration(0.4f);
  // The state changes as the slide starts, not when it ends.
  Side_Panel->set_name("CLOSE");
  Play_Effect("PanelOut.mp3");
  Side_Panel->run(act::seq(act::move_by(0.3f, -kPanel_Slide), act::hide()));
}

// Opens a closed panel, or sends an open one out and brings it back with the new category's
// pictures.
void Decoration_View::Panel_Entry_Exit() {
  if (Side_Panel->name() == "CLOSE") {
    Side_Panel->set_name("OPEN");
    Item_Scroll->set_inner_size(kScroll_Inner);
    Item_Scroll->jump_to_bottom();
    for (ImageButton* button : Item_Buttons) {
      button->set_visible(true);
      const std::string picture = Thumb_Item(Current_Category, button->tag());
      button->set_pictures(picture, picture);
    }
    Play_Effect("PanelIn.mp3");
    // The thumbnails roll past once as the panel arrives.
    Side_Panel->run(act::seq(act::show(), act::move_by(0.3f, kPanel_Slide),
                             act::call([this] { Item_Scroll->scroll_to_top(1.0f); })));
  } else {
    // Out, and back in with the newly chosen category's items.
    Side_Panel->set_name("CLOSE");
    Play_Effect("PanelOut.mp3");
    // The name is already CLOSE when the last action calls this method again, so that call takes
    // the opening branch and the recursion ends there. The pictures change while the panel is out
    // of sight.
    Side_Panel->run(act::seq(act::move_by(0.3f, -kPanel_Slide), act::hide(), act::delay(0.1f),
                             act::call([this] { Panel_Entry_Exit(); })));
  }
}

void Decoration_View::Panel_Button_Click(ImageButton* button, TouchPhase phase) {
  // A touch that turns into a scroll of the list is cancelled, not ended: it chooses nothing.
  if (PopupOpen || phase != TouchPhase::Ended || Apply_Timer->is_running_action()) return;
  // While the panel slides the thumbnails may still show the category that is being left.
  if (Side_Panel->is_running_action()) return;
  // Current_Category is 0 until a category is tapped, and 0 would give a bad array index below.
  if (Current_Category < 1 || Current_Category > kCategories) return;
  for (ImageButton* b : Item_Buttons) {
    b->stop_all_actions();
    b->set_scale(1.0f);
  }
  const std::size_t c = static_cast<std::size_t>(Current_Category - 1);
  // The clamp keeps the later index into Item_Buttons within 0 to 4.
  Selected_Items[c] = std::clamp(button->tag(), 1, kItems);
  Category_Chosen[c] = true;
  Tap_Sound();
  APPLY_ITEM_FUNCTION_CALL();
}

void Decoration_View::APPLY_ITEM_FUNCTION_CALL() {
  const std::size_t c = static_cast<std::size_t>(Current_Category - 1);
  // The pulse has to be started afresh, because Panel_Button_Click has just stopped the actions of
  // all the buttons.
  Pulse(Item_Buttons[static_cast<std::size_t>(Selected_Items[c] - 1)]);
  Apply_Item();
  Done_Btn_Enable();
}

void Decoration_View::Apply_Item() {
  const std::size_t c = static_cast<std::size_t>(Current_Category - 1);
  // Taps on the thumbnails wait until this item is in.
  Apply_Timer->run(act::delay(0.15f));
  // Only the picture changes; the sprite keeps its place and scale.
  Decor_Items[c]->set_picture(Use_Item(Current_Category, Selected_Items[c]));
  Particle(this, Burst_Points[c], 0.1f, false, 2);
  // Praise comes with every third applied item, counted across categories, and repeats of the same
  // item count too.
  if (++Apply_Count == 3) {
    Apply_Count = 0;
    Appriciation();
  }
  BridgeClass::Vibrate(15);
}

void Decoration_View::Done_Btn_Enable() {
  if (!std::all_of(Category_Chosen.begin(), Category_Chosen.end(), [](bool b) { return b; })) return;
  // Offered once: after it is pressed it stays away.
  if (Done_Button->visible() || Done_Button->tag() != -1) return;
  Done_Button->set_visible(true);
  Scale_In_out(Done_Button, 0.0f, -1);
}

// Clears both panels away before handing over to the base class. The list is hidden after the side
// panel has left, so it does not vanish in mid-slide.
void Decoration_View::View_Done() {
  Play_Effect("PanelOut.mp3");
  Bottom_Panel->run(act::seq(act::back_in(act::move_by(0.5f, -kBar_Slide)), act::hide()));
  Side_Panel->run(act::seq(act::back_in(act::move_by(0.5f, -kPanel_Slide)), act::hide(),
                           act::call([this] { Item_Scroll->set_visible(false); })));
  Activity_Scene::View_Done();
}
