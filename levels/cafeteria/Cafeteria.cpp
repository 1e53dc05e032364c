/*
 * Plays a counter game in which six customers come in turn and the player carries their orders to
 * the bubble. Character_Entry ends by opening the bubble, Item_Match serves what is carried into
 * it, and when the order is complete Character_Exit closes the bubble, whose closing action calls
 * Character_Entry for the next customer. Items are told apart by picture name, which both the
 * bubble slots and Tool_Cursor carry. Held_Kind remembers where the held item came from, and
 * Hint_Item what the hand should point to next.
 */
#include "levels/cafeteria/Cafeteria.h"

#include <cstdio>

#include "app/effects.h"
#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/platform/random.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

// Left of the screen. Entry adds 500 to x and exit 800 more, so customer 1 goes from -250 to 250
// and 1050 before it is placed back.
constexpr Vec2 kStart_At[Cafeteria::kCustomers] = {{-250, 575}, {-220, 604}, {-240, 645},
                                                   {-240, 550}, {-270, 560}, {-220, 460}};
// The eye whites, pupils and eyelids of each customer, in the customer's own picture.
constexpr Vec2 kEyes_At[Cafeteria::kCustomers][3] = {
    {{84.48f, 441.71f}, {85.33f, 441.71f}, {85.33f, 441.71f}},
    {{87.04f, 356.37f}, {86.19f, 355.52f}, {86.19f, 355.52f}},
    {{81.07f, 298.35f}, {81.07f, 298.35f}, {81.07f, 298.35f}},
    {{101.55f, 525.33f}, {101.69f, 525.33f}, {102.4f, 526.19f}},
    {{109.23f, 486.08f}, {109.23f, 486.93f}, {109.23f, 487.79f}},
    {{162.13f, 597.87f}, {161.28f, 597.87f}, {161.28f, 600.43f}},
};
constexpr float kCustomer_Scale = 1.3f;

struct Area_Place {
  Vec2 at;
  float sx, sy;
};
// 1 and 2 the foods painted on the counter, 3 the noodle pot, 4 the glass.
constexpr Area_Place kAreas_At[Cafeteria::kAreas] = {
    {{187, 397}, 1.4f, 1.2f}, {{498, 130}, 1.7f, 1.7f}, {{449, 392}, 1.4f, 1.2f}, {{536, 645}, 0.65f, 1.4f}};

constexpr Vec2 kBubble_At{329, 830};
constexpr Vec2 kSlot_Park{100000000.0f, 100000000.0f};
// A hint that ends at the bubble ends a little inside it.
constexpr Vec2 kTo_Bubble{50, 50};
// Where the spoon tips the noodles onto the plate.
constexpr Vec2 kSpoon_Tip_At{210, 465};
// Also stands for no drink wanted in Glass_Touched. It never equals an Item_Picture name, so an
// empty glass held over the bubble serves nothing.
constexpr const char* kEmpty_Glass = "CA_Juice_Glass_Move.png";

}  // namespace

Cafeteria::Cafeteria() : Activity_Scene("Cafeteria", CA_STN, CA_Hand) {
  Config.Direction = 4;
  Config.Report_Screen_Name = false;
  Config.Big_Burst_Z = 1;
  Config.End = Scene_End::Done_Button;
}

std::string Cafeteria::Item_Picture(int item) { return Numbered("CA_Popup_Item_%d.png", item); }

Vec2 Cafeteria::Customer_Start(int customer) {
  return customer >= 1 && customer <= kCustomers ? kStart_At[customer - 1] : Vec2{};
}

Sprite* Cafeteria::Customer(int index) const {
  return index >= 1 && index <= kCustomers ? Customers[static_cast<std::size_t>(index - 1)] : nullptr;
}

Sprite* Cafeteria::Area(int number) const {
  return number >= 1 && number <= kAreas ? Counter_Areas[static_cast<std::size_t>(number - 1)] : nullptr;
}

bool Cafeteria::init() {
  Customer_Index = 0;
  // A random food from 1 to 3, so the cycle of orders starts at a random place: 2 here makes the
  // first order item 3, and 3 makes it item 1.
  Last_Food = 1 + static_cast<int>(Engine::get().random().next_u32() % 3u);
  Order_Size = 1;
  if (!Activity_Scene::init()) return false;
  Tool_Cursor->set_anchor({0.5f, 0.0f});
  schedule_once("Character_Entry", 1.0f, [this] { Character_Entry(); });
  return true;
}

bool Cafeteria::Build_Scene() {
  Scene_Bg = add(Sprite::make("CA_BG_2.png"), -1);
  Scene_Bg->set_position(320, 568);
  Counter_Front = add(Sprite::make("CA_BG_3.png"), 0);
  Counter_Front->set_position(320, 568);

  // The customers share z -1 with the backdrop and so have to be added after it; the counter at 0
  // covers them.
  Character_Create();

  Order_Bubble = add(Sprite::make("CA_Thinking_Popup.png"));
  Order_Bubble->set_position(kBubble_At);
  Order_Bubble->set_anchor({0.1f, 0.0f});
  Order_Bubble->set_scale(0.2f);
  Order_Bubble->set_visible(false);
  // The name is the bubble's open or closed state, and Thinking_Open_Close flips it.
  Order_Bubble->set_name("CLOSE");
  Bubble_Slot_A = Order_Bubble->add(Sprite::make_empty());
  Bubble_Slot_B = Order_Bubble->add(Sprite::make_empty());
  for (Sprite* slot : {Bubble_Slot_A, Bubble_Slot_B}) slot->set_scale(0.8f);

  Plate = add(Sprite::make("CA_Plate.png"));
  Plate->set_scale(Item_Scale);
  Plate->set_position(151, 593);
  Plate->set_name(Item_Picture(kNoodles));
  const Size plate = Plate->content_size();
  Plate_Food = Plate->add(Sprite::make("CA_Plate_Food.png"));
  Plate_Food->set_position(plate.w * 0.5f, plate.h * 0.5f + 7.0f);
  // The scale is the plate's state: 0 is clean and exactly 1 is served with noodles, so a plate
  // still filling doesn't count as full.
  Plate_Food->set_scale(0.0f);

  Juice_Glass = add(Sprite::make("CA_Juice_Glass_Back.png"));
  Juice_Glass->set_scale(Item_Scale);
  Juice_Glass->set_position(531, 637);
  const Size glass = Juice_Glass->content_size();
  Juice_Fill = Juice_Glass->add(Sprite::make("CA_Juice_1.png"));
  Juice_Fill->set_position(glass.w * 0.5f, glass.h * 0.5f);
  // Visible means the glass is filled; Glass_Touched and Tool_Hint go by it.
  Juice_Fill->set_visible(false);
  Juice_Glass_Front = Juice_Glass->add(Sprite::make("CA_Juice_Glass_Up.png"));
  Juice_Glass_Front->set_position(glass.w * 0.5f, glass.h * 0.5f);

  Noodle_Spoon = add(Sprite::make("CA_Noodles_Spoon.png"));
  Noodle_Spoon->set_scale(Item_Scale);
  Noodle_Spoon->set_position(486, 388);

  for (int i = 0; i < kAreas; ++i) {
    Sprite* area = add(Sprite::make("CA_Table_Dummy.png"));
    area->set_position(kAreas_At[i].at);
    area->set_scale(kAreas_At[i].sx, kAreas_At[i].sy);
    area->set_visible(false);
    Counter_Areas[static_cast<std::size_t>(i)] = area;
  }
  return true;
}

// ---- customers -----------------------------------------------------------------------------------

void Cafeteria::Character_Create() {
  for (int c = 1; c <= kCustomers; ++c) {
    Sprite* kid = add(Sprite::make(Numbered("CA_Charcter_%d.png", c)), -1);
    // The negative x scale mirrors the picture, and the breathing below has to keep the sign or
    // the child would turn round.
    kid->set_scale(-kCustomer_Scale, kCustomer_Scale);
    kid->set_position(Customer_Start(c));
    kid->set_visible(false);
    kid->run(act::forever(act::seq(act::scale_to(1.0f, -kCustomer_Scale, kCustomer_Scale + 0.02f),
                                   act::scale_to(1.0f, -kCustomer_Scale, kCustomer_Scale))));
    // The eyes lie behind the face's openings; the eyelids close over them now and then.
    for (int part = 1; part <= 3; ++part) {
      Sprite* eye = kid->add(Sprite::make(Numbered_Pair("CA_EyeParts_%d_%d.png", c, part)), -1);
      eye->set_position(kEyes_At[c - 1][part - 1]);
      Eye_Parts[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(part - 1)] = eye;
    }
    Sprite* lids = Eye_Parts[static_cast<std::size_t>(c - 1)][2];
    lids->set_z(1);
    lids->run(act::forever(act::seq(act::show(), act::delay(0.2f), act::hide(), act::delay(2.0f))));
    Customers[static_cast<std::size_t>(c - 1)] = kid;
  }
  Customers[0]->set_visible(true);
}

// Moves on to the next customer, 1 to 6 and round again. The bubble has to be closed when the hop
// ends, because Thinking_Open_Close is a toggle and would close an open one.
void Cafeteria::Character_Entry() {
  Customer_Index = Customer_Index == kCustomers ? 1 : Customer_Index + 1;
  Sprite* kid = Customer(Customer_Index);
  kid->set_visible(true);
  kid->run(
      act::seq(act::jump_by(1.0f, {500.0f, 0.0f}, -20.0f, 5), act::call([this] { Thinking_Open_Close(); })));
}

// The closing bubble calls Character_Entry after 1 s (0.5 s shrinking, 0.5 s waiting), while this
// customer is still walking. The hops last 10 x 0.7 = 7 s, so the customer is hidden and set back
// to the start 7.5 s after the call.
void Cafeteria::Character_Exit() {
  Thinking_Open_Close();
  const int leaving = Customer_Index;
  Sprite* kid = Customer(leaving);
  if (!kid) return;
  // The walk takes 4 s; the hops go on a little longer, by then off the screen.
  kid->run(act::seq(
      act::delay(0.5f),
      act::together(act::move_by(4.0f, {800.0f, 0.0f}),
                    act::repeat(act::seq(act::jump_by(0.5f, {0.0f, 0.0f}, -20.0f, 1), act::delay(0.2f)), 10)),
      act::hide(), act::place(Customer_Start(leaving))));
}

// Smiles at once, then speaks and gets the usual face back after 1 s. The lambda keeps its own
// copy of the number, since Customer_Index may have moved on by then.
void Cafeteria::Customer_Happy(int customer) {
  Sprite* kid = Customer(customer);
  if (!kid) return;
  kid->set_picture(Numbered("CA_Charcter_Smile_%d.png", customer));
  kid->run(act::seq(act::delay(1.0f), act::call([kid, customer] {
                      Play_Effect(customer >= 5 ? "Boy_Happy.mp3" : "Girl_Happy.mp3");
                      kid->set_picture(Numbered("CA_Charcter_%d.png", customer));
                    })));
}

// ---- orders ----------------------------------------------------------------------------------------

void Cafeteria::Thinking_Open_Close() {
  if (Order_Bubble->name() == "CLOSE") {
    Order_Bubble->set_name("OPEN");
    ++Popup_Item;
    // When the count of openings reaches a multiple of 5 the order is a food and a drink,
    // otherwise a food only. Foods come round as 1, 2, 3, 1.
    Order_Size = Popup_Item % 5 == 0 ? 2 : 1;
    Order_Item_A = Last_Food == 3 ? 1 : Last_Food + 1;
    Last_Food = Order_Item_A;

    Bubble_Slot_A->set_visible(true);
    if (Order_Size == 1) {
      Bubble_Slot_A->set_position(168, 165);
      Bubble_Slot_A->set_scale(0.9f);
      Bubble_Slot_B->set_position(kSlot_Park);
      Bubble_Slot_B->set_visible(false);
      // An empty name keeps Item_Match and Glass_Touched from taking a slot that asks for nothing.
      Bubble_Slot_B->set_name("");
      Bubble_Slot_B->set_picture("");
    } else {
      Bubble_Slot_B->set_visible(true);
      Order_Item_B = kFirstDrink + static_cast<int>(Engine::get().random().next_u32() & 3u);
      if (Order_Item_A == kNoodles) {
        Bubble_Slot_A->set_scale(0.68f);
        Bubble_Slot_A->set_position(115, 152);
        Bubble_Slot_B->set_position(260, 172);
      } else {
        Bubble_Slot_A->set_scale(0.95f);
        Bubble_Slot_A->set_position(105, 152);
        Bubble_Slot_B->set_position(250, 162);
      }
      Bubble_Slot_B->set_picture(Item_Picture(Order_Item_B));
      Bubble_Slot_B->set_name(Item_Picture(Order_Item_B));
    }
    Bubble_Slot_A->set_picture(Item_Picture(Order_Item_A));
    Bubble_Slot_A->set_name(Item_Picture(Order_Item_A));

    Play_Effect("PanelIn.mp3");
    Order_Bubble->set_visible(true);
    // The hint waits for the bubble to open fully, and until then Scene_Touch_Began ignores
    // touches because the bubble is running an action.
    Order_Bubble->run(act::seq(act::back_out(act::scale_to(0.5f, Item_Scale)), act::call([this] {
                                 Hint_Item = Order_Item_A;
                                 Tool_Hint(Hint_Item);
                               })));
  } else {
    Order_Bubble->set_name("CLOSE");
    Play_Effect("PanelOut.mp3");
    Order_Bubble->run(act::seq(act::back_in(act::scale_to(0.5f, 0.2f)), act::hide(), act::delay(0.5f),
                               act::call([this] { Character_Entry(); })));
  }
}

// Shows the next move for an item: foods slide to the bubble, noodles go to the plate first and
// then with it, and a drink asks for a tap on the glass until it is filled. Item 0 fails the range
// check, so it only clears the old hint.
void Cafeteria::Tool_Hint(int item) {
  Hide_Hint_Parts();
  Hand_Indication* hand = Hand();
  if (!hand || item < 1 || item > kLastDrink) return;
  const Vec2 bubble = Order_Bubble->position() + kTo_Bubble;
  auto slide = [hand](Vec2 from, Vec2 to) { hand->OneWayMove(from, to, -45, 0.0f, 0.6f, -1); };
  if (item < kNoodles) {
    slide(Area(item)->position(), bubble);
  } else if (item == kNoodles) {
    if (Plate_Food->scale() == 1.0f) {
      slide(Plate->position(), bubble);
    } else {
      slide(Area(3)->position(), Plate->position());
    }
  } else if (Juice_Fill->visible()) {
    slide(Area(4)->position(), bubble);
  } else {
    hand->TapEffect(Juice_Glass->position() + Vec2{0.0f, 50.0f}, 0.0f, 0.6f, -1, 180);
  }
}

// ---- touches ---------------------------------------------------------------------------------------

void Cafeteria::Scene_Touch_Began(Vec2 at) {
  // A touch is dropped while the bubble, plate or glass is moving, so nothing can be taken that is
  // still being replaced.
  if (Order_Bubble->is_running_action() || Plate->is_running_action() || Juice_Glass->is_running_action())
    return;
  for (int n = 1; n <= kAreas; ++n) {
    if (!Hit(Area(n), at)) continue;
    Held_Kind = n;
    if (n < kNoodles) {
      Click_Common_Action(Area(n), Item_Picture(n), at);
    } else if (n == kNoodles) {
      Click_Common_Action(Noodle_Spoon, "CA_Noodles_Spoon.png", at);
    } else {
      Glass_Touched();
    }
    break;
  }
  // The plate is picked up only with noodles on it.
  if (!Tool_Active && Hit(Plate, at) && Plate_Food->scale() == 1.0f) {
    Held_Kind = kHeldPlate;
    Click_Common_Action(Plate, Item_Picture(kNoodles), at);
  }
}

// A drink counts as wanted only in a two-item order whose second slot isn't served yet. Then an
// unfilled glass opens the Juice_View close-up; otherwise the glass is picked up, with the drink's
// name when one is wanted.
void Cafeteria::Glass_Touched() {
  std::string drink = kEmpty_Glass;
  if (Order_Size == 2 && !Bubble_Slot_B->name().empty()) {
    drink = Bubble_Slot_B->name();
    Selected_Liquid = Order_Item_B - 3;
  }
  if (Juice_Fill->visible() || drink == kEmpty_Glass) {
    Click_Common_Action(Juice_Glass, drink, Touch_Point);
    return;
  }
  // The drink has to be made first. The counter's own clock stands still while the juice
  // close-up covers it, so the return step runs just after the close-up pops itself.
  if (Setting_Panel* hud = STN()) hud->Icon_Hide();
  Tool_Cursor->run(act::seq(
      act::delay(0.1f),
      act::call([] { Engine::get().stage().push(Scene_Named("Juice_View"), Transition::FadeUpTiles, 0.5f); }),
      act::delay(0.51f), act::call([this, drink] { Juice_Return(drink); }), act::delay(0.2f)));
}

// Marks the glass as filled before asking for the hint, so a drink hint changes from a tap to a
// slide. Touches stay ignored for the 0.5 s of the glass's jump.
void Cafeteria::Juice_Return(const std::string& drink) {
  Direction = 4;
  if (Setting_Panel* hud = STN()) hud->Icon_Show();
  Juice_Fill->set_picture(drink);
  Juice_Fill->set_visible(true);
  Tool_Done_Particle(Juice_Glass->position());
  Juice_Glass->run(act::jump_by(0.5f, {0.0f, 0.0f}, 60.0f, 2));
  Tool_Hint(Hint_Item);
}

void Cafeteria::Click_Common_Action(Sprite* tool, const std::string& texture, Vec2 at) {
  Activity_Scene::Click_Common_Action(tool, texture, at);
  // The bubble recognises a carried item by this name.
  Tool_Cursor->set_name(texture);
}

void Cafeteria::onTouchesMoved(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  // Only a carried item is tested: the cursor keeps its box while it animates on its own.
  if (!Tool_Active) return;
  Tool_Cursor->set_position(Touch_Point);
  if (Held_Kind == kNoodles || Held_Kind == kHeldPlate) {
    Noodles_To_Plate();
  } else {
    Item_Match();
  }
}

void Cafeteria::onTouchesEnded(const Touch& touch) {
  Touch_Point = Layer_Point(touch);
  if (Tool_Active) Tool_End();
}

// Serves both the spoon and the filled plate. With the plate full it hands over to Item_Match,
// where a spoon finds no slot, as its picture name isn't an item's. With the plate empty, meeting
// it tips the noodles out, and the closing Tool_End renews the hint, by then for the full plate.
void Cafeteria::Noodles_To_Plate() {
  if (Plate_Food->scale() == 1.0f) {
    Item_Match();
    return;
  }
  if (!Tool_Cursor->bounding_box().intersects(Plate->bounding_box())) return;
  Reset_Began();
  Tool_Cursor->run(act::seq(act::move_to(0.2f, kSpoon_Tip_At), act::rotate_by(0.2f, -15.0f),
                            act::call([this] {
                              Play_Effect("Noodles_Add.mp3");
                              Plate_Food->run(act::scale_to(0.2f, 1.0f));
                              Tool_Cursor->set_picture("CA_Spoon.png");
                              Tool_Done_Particle(Plate->position());
                            }),
                            act::rotate_by(0.2f, 15.0f), act::call([this] { Tool_End(); })));
}

// The items of an order can be served in either sequence. A carried item whose name fits no open
// slot stays in the hand.
void Cafeteria::Item_Match() {
  if (!Tool_Cursor->bounding_box().intersects(Bubble_Rect)) return;
  const std::string& carried = Tool_Cursor->name();
  Sprite* slot = nullptr;
  for (Sprite* s : {Bubble_Slot_A, Bubble_Slot_B}) {
    if (s->visible() && !s->name().empty() && s->name() == carried) {
      slot = s;
      break;
    }
  }
  if (!slot) return;

  Reset_Began();
  Play_Effect("Tool_Exit.mp3");
  Tool_Cursor->set_visible(false);
  Tool_Done_Particle(Bubble_Burst);
  ++Served_Items;
  Customer_Happy(Customer_Index);

  // Emptied at once, so the slot can't match again while it shrinks. Setting the scale back to 0.8
  // matters for slot B, which gets no scale of its own when the bubble opens.
  slot->set_name("");
  slot->run(act::seq(act::scale_to(0.3f, 0.2f), act::hide(), act::call([slot] { slot->set_scale(0.8f); })));
  // With the food served first the hand turns to the drink; with the drink first it stays on the
  // food. In a single order the number left from an earlier drink is overwritten by 0 below.
  if (slot == Bubble_Slot_A) Hint_Item = Order_Item_B;

  if (Held_Kind == kHeldPlate) {
    // A clean plate comes back.
    Plate->run(act::seq(act::delay(0.3f), act::call([this] {
                          Plate->set_scale(0.0f);
                          Plate_Food->set_scale(0.0f);
                        }),
                        act::show(), act::scale_to(0.3f, Item_Scale)));
  } else if (Held_Kind == 4) {
    // And a fresh empty glass.
    Juice_Fill->set_visible(false);
    Juice_Glass->run(act::seq(act::delay(0.3f), act::call([this] { Juice_Glass->set_scale(0.0f); }),
                              act::show(), act::scale_to(0.3f, Item_Scale)));
  }

  if (Served_Items == Order_Size) {
    Served_Items = 0;
    ++Customers_Served;
    // Nothing is wanted until the next customer's bubble opens.
    Hint_Item = 0;
    Touch_Duration(0.2f);
    Character_Exit();
    // Offered once; the children keep coming until the player presses it.
    if (Customers_Served == kOrdersToFinish) View_Done();
  } else {
    Tool_Hint(Hint_Item);
  }
}

// Sends the held item home. Earlier cursor actions are stopped first, so none competes with the
// flight. The hint comes 0.2 s later, when the item has landed, and reads Hint_Item at that
// moment. A Held_Kind with no source skips the flight.
void Cafeteria::Tool_End() {
  Tool_Cursor->stop_all_actions();
  Node* source = Held_Kind == kHeldPlate ? static_cast<Node*>(Plate) : Area(Held_Kind);
  if (source) {
    Play_Effect("Tool_Exit.mp3");
    Tool_Cursor->run(act::seq(act::move_to(0.2f, source->position()), act::hide()));
    // The plate, the glass and the spoon come back onto the counter; the foods are painted on it.
    Node* back = nullptr;
    if (Held_Kind == kHeldPlate) back = Plate;
    if (Held_Kind == 4) back = Juice_Glass;
    if (Held_Kind == kNoodles) back = Noodle_Spoon;
    (back ? back : source)->run(act::seq(act::delay(0.2f), act::call([this, back] {
                                           if (back) back->set_visible(true);
                                           Tool_Hint(Hint_Item);
                                         })));
  }
  Reset_Began();
}

// Doesn't leave the scene: it adds a burst and enables the Done button, and the orders go on.
void Cafeteria::View_Done() {
  Particle(this, {320.0f, 568.0f}, 0.2f, true, Config.Big_Burst_Z);
  if (Setting_Panel* hud = STN()) hud->Enable_Done_Btn();
}
