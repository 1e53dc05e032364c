/*
 * Runs the painting page: strokes go onto a canvas limited to the drawing's shape, and stickers go
 * onto a masked layer above it. Tool_Category is the thumbnail last tapped and picks the list in
 * the bottom panel, Tool_Mode is the tool in use, and Colour_Index is 1 to 12 for a colour, 0 for
 * the eraser or kNo_Colour. A touch is offered first to the categories, then to the selected
 * sticker's buttons, then to the other stickers; moving drags the selected sticker or paints.
 * Delay actions on otherwise idle nodes serve as timers.
 */
#include "minigames/PaintView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/effects.h"
#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image_button.h"
#include "engine/ui/mask_node.h"
#include "engine/ui/scroll_list.h"
#include "kit/Hand_Indication.h"
#include "kit/Scene_Factory.h"
#include "kit/Scene_Helpers.h"
#include "kit/Setting_Panel.h"

using namespace eng;

namespace {

constexpr float kThumb_Scale = 0.25f;
constexpr float kButton_Scale = 0.3f;
// The panel rests at y = -467 and rises to 33, both less Max_Gap_HEIGHT. Opening and closing use
// this same vector with opposite signs, so they cancel exactly.
constexpr Vec2 kPanel_Rise{0.0f, 500.0f};
constexpr float kAlpha_Threshold = 0.2f;
// Sizes reached in tenths carry float error: 0.6 + 4 x 0.1 must still count as 1.0.
constexpr float kScale_Slack = 0.001f;

// The buttons on a sticker's selection frame, in the frame's own coordinates.
struct Frame_Button {
  // Sticker_Button_Touch finds each button by this name, so a change here has to be made there
  // too.
  const char* name;
  const char* picture;
  Vec2 at;
};
constexpr Frame_Button kFrame_Buttons[] = {
    {"Rotation_Btn", "PTV_Rotate_Btn.png", {123.73f, 140.51f}},
    {"Zoom_In_Btn", "PTV_Zoom_In_Btn.png", {5.12f, 7.66f}},
    {"Zoom_Out_Btn", "PTV_Zoom_Out_Btn.png", {126.29f, 9.37f}},
    {"Delete_Btn", "PTV_Delete_Btn.png", {127.15f, 71.0f}},
    {"Close_Btn", "PTV_Close_Btn.png", {5.12f, 132.84f}},
};

}  // namespace

std::unique_ptr<eng::Scene> PaintView::createScene() { return Scene_Of<PaintView>("PaintView"); }

std::unique_ptr<PaintView> PaintView::create() { return Create_Of<PaintView>(); }

bool PaintView::init() {
  // The HUD reads Direction while it is being created, so this has to come first.
  Direction = 1;
  // An out-of-range number such as 0 or 11 falls back to drawing 1, because the number goes into
  // the picture names below.
  if (SEL_DRAWING < 1 || SEL_DRAWING > 10) SEL_DRAWING = 1;

  // Hand and HUD live on the compensated UI layer; the HUD undoes that again.
  UI_Layer = add(Layer::make(), 3);
  // Only this layer and the background get the screen scale. The scene itself stays unscaled,
  // since the canvas works in window coordinates.
  UI_Layer->set_scale(Max_ScaleX, Max_ScaleY);
  std::unique_ptr<Hand_Indication> hand = Hand_Indication::create();
  if (!hand) return false;
  PTV_Hand = UI_Layer->add(std::move(hand), 3);
  std::unique_ptr<Setting_Panel> hud = Setting_Panel::create();
  if (!hud) return false;
  Setting_Panel* hud_raw = UI_Layer->add(std::move(hud), 3);
  PTV_STN = hud_raw;
  hud_raw->set_scale(1.0f / Max_ScaleX, 1.0f / Max_ScaleY);

  // An empty node; Category_Touch runs a half-second delay on it to space out category taps.
  Category_Lock = add(std::make_unique<Node>());

  Scene_Bg = add(Sprite::make("PTV_BG.png"));
  Scene_Bg->set_position(320, 568);
  Scene_Bg->set_scale(Max_ScaleX, Max_ScaleY);
  White_Page = add(Sprite::make("PTV_WhitePage.png"));
  White_Page->set_position(320, 568);
  White_Page->set_scale(0.56f);

  // Paint lands on a canvas over the drawing, at window coordinates, and only where the
  // drawing is opaque: the drawing's picture is the canvas's stencil (it is not drawn itself).
  Drawing_Stencil = Sprite::make(Numbered("PTV_Image_%d.png", SEL_DRAWING));
  Drawing_Stencil->set_position(320, 568);
  Drawing_Stencil->set_scale(0.28f);
  // Drawing_Stencil keeps ownership because the sprite is never added to the scene, and
  // Drawing_Image is only a plain pointer to it.
  Drawing_Image = Drawing_Stencil.get();
  // The canvas takes its size and place from the sprite's box, so position and scale must be set
  // before this line.
  Paint_Canvas = add(Canvas::make_over(Drawing_Image->world_box()));
  Paint_Canvas->set_stencil(*Drawing_Image, kAlpha_Threshold);

  // Position and scale match the stencil's, so the outline lines up with the area that takes
  // paint.
  Drawing_Border = add(Sprite::make(Numbered("PTV_Color_Image_Border_%d.png", SEL_DRAWING)));
  Drawing_Border->set_position(320, 568);
  Drawing_Border->set_scale(0.28f);

  // Stickers are cut off at the page's edge.
  auto page = Sprite::make("PTV_WhitePage.png");
  page->set_position(320, 568);
  page->set_scale(0.56f);
  Sticker_Mask = add(MaskNode::make(std::move(page), kAlpha_Threshold), 1);
  Sticker_Layer = Sticker_Mask->add(Layer::make());

  for (int k = 0; k < 4; ++k) {
    Sprite* thumb = UI_Layer->add(Sprite::make(Numbered("PTV_Main_Thumb_%d.png", k + 2)));
    thumb->set_position(166.0f + 115.0f * static_cast<float>(k), 152.0f - Max_Gap_HEIGHT);
    thumb->set_scale(kThumb_Scale);
    Category_Thumbs[static_cast<std::size_t>(k)] = thumb;
  }

  Bottom_Panel = UI_Layer->add(Sprite::make("PTV_Bottom_Panel.png"));
  Bottom_Panel->set_position(313.0f, -467.0f - Max_Gap_HEIGHT);
  // The name is the panel's state: Bottom_PanelIN_Out and Category_Touch read "OPEN" or "CLOSE" to
  // decide which way it may move.
  Bottom_Panel->set_name("CLOSE");
  Bottom_Panel->set_visible(false);

  // DrawMove_Smooth also uses this node's action as the eight-second praise timer.
  Tool_Cursor = UI_Layer->add(Sprite::make_empty(), 2);
  Tool_Cursor->set_visible(false);

  const Size panel = Bottom_Panel->content_size();
  // The three lists lie on top of each other in the panel, all hidden and disabled;
  // Open_Panel_Sequence turns on the one for the current category.
  auto make_list = [&]() {
    auto list = ScrollList::make(ScrollAxis::Horizontal, panel, {1280.0f, panel.h});
    list->set_bounce(true);
    list->set_position(0, 0);
    list->set_visible(false);
    list->set_enabled(false);
    return Bottom_Panel->add(std::move(list));
  };
  Brush_List = make_list();
  Pencil_List = make_list();
  Sticker_List = make_list();
  auto make_button = [](ScrollList* list, const std::string& picture, int number, Vec2 at,
                        ImageButton::Callback cb) {
    auto b = ImageButton::make(picture);
    b->set_scale(kButton_Scale);
    b->set_press_zoom(false);
    // The tag is the 1-based colour or sticker number that the click handlers read back.
    b->set_tag(number);
    b->set_position(at);
    b->set_callback(std::move(cb));
    return list->add_item(std::move(b));
  };
  for (int k = 0; k < 12; ++k) {
    Brush_Buttons[static_cast<std::size_t>(k)] =
        make_button(Brush_List, Numbered("PTV_Color_Brush_%d.png", k + 1), k + 1, Button_Slot(k),
                    [this](ImageButton* b, TouchPhase t) { ColorBrush_Click(b, t); });
    Pencil_Buttons[static_cast<std::size_t>(k)] =
        make_button(Pencil_List, Numbered("PTV_Color_PenCil_%d.png", k + 1), k + 1, Button_Slot(k),
                    [this](ImageButton* b, TouchPhase t) { Pencil_Click(b, t); });
  }
  for (int k = 0; k < 10; ++k) {
    Sticker_Buttons[static_cast<std::size_t>(k)] =
        make_button(Sticker_List, Numbered("PTV_Sticker_%d.png", k + 1), k + 1,
                    {80.0f + 100.0f * static_cast<float>(k), 85.0f},
                    [this](ImageButton* b, TouchPhase t) { Sticker_Click(b, t); });
  }

  // The dot stamps wait hidden in the scene; DrawMove_Smooth draws them into the canvas.
  Stroke_Batch = add(std::make_unique<Node>());
  Stroke_Batch->set_visible(false);
  for (std::size_t i = 0; i < kDot_Batch; ++i)
    Dot_Sprites.push_back(Stroke_Batch->add(Sprite::make("PTV_Draw_Dummy.png")));

  // With no colour chosen, strokes leave nothing until Enter_Effect picks the first one half a
  // second later.
  Colour_Index = kNo_Colour;

  TouchHandlers touches;
  touches.began = [this](const Touch& t) { return onTouchesBegan(t); };
  touches.moved = [this](const Touch& t) { onTouchesMoved(t); };
  touches.ended = [this](const Touch& t) { onTouchesEnded(t); };
  // A cancelled touch ends the stroke like a lifted finger, so the scribble sound and the praise
  // timer stop as well.
  touches.cancelled = [this](const Touch& t) { onTouchesEnded(t); };
  listen_touches(std::move(touches));

  schedule_once("Enter_Effect", 0.5f, [this] { Enter_Effect(); });
  schedule_once("Tool_Entry_Exit", 1.0f, [this] { Tool_Entry_Exit(); });
  return true;
}

// Starts the page with the brush and colour 1. The category and colour must be set first, because
// Reset_Pencil and the opening panel read them.
void PaintView::Enter_Effect() {
  Tool_Mode = kBrush;
  Tool_Category = kBrush;
  Colour_Index = 1;
  Reset_Pencil();
  Bottom_PanelIN_Out();
  Scale_In_out(Category_Thumbs[0], 0.0f, -1);
}

void PaintView::Hide_Hint_Parts() {
  if (Hand_Indication* hand = PTV_Hand.get()) {
    hand->HideHand();
    hand->HideRound1();
    hand->HideRound2();
    hand->HideArrow1();
  }
}

void PaintView::Tool_Entry_Exit() {
  schedule_once("Hide_Hint", 0.51f, [this] { Hide_Hint_Parts(); });
}

void PaintView::Tap_Sound() {
  Hide_Hint_Parts();
  Play_Effect("Tap_Button.mp3");
}

// The eraser has no list and gives null, so callers must check the result.
ScrollList* PaintView::List_Of(int category) const {
  switch (category) {
    case kBrush:
      return Brush_List;
    case kPencil:
      return Pencil_List;
    case kStickers:
      return Sticker_List;
    default:
      return nullptr;
  }
}

// ---- colours ----------------------------------------------------------------------------------

void PaintView::Reset_Pencil() {
  std::array<ImageButton*, 12>* buttons = nullptr;
  if (Tool_Category == kBrush) buttons = &Brush_Buttons;
  if (Tool_Category == kPencil) buttons = &Pencil_Buttons;
  // The other categories have no colour buttons and leave here, before the vibration.
  if (!buttons) return;
  // All twelve go back to their slots before one is raised. The raise is a relative move of 10
  // units, so without this it would add up from tap to tap.
  for (int k = 0; k < 12; ++k) {
    ImageButton* b = (*buttons)[static_cast<std::size_t>(k)];
    // A raise still under way would otherwise carry on from the slot.
    b->stop_all_actions();
    b->set_position(Button_Slot(k));
  }
  // Colour 5 raises the button at index 4; 0 and kNo_Colour raise none.
  if (Colour_Index >= 1 && Colour_Index <= 12)
    (*buttons)[static_cast<std::size_t>(Colour_Index - 1)]->run(act::move_by(0.12f, {0.0f, 10.0f}));
  BridgeClass::Vibrate(25);
}

void PaintView::Colour_Click(ImageButton* sender, TouchPhase type, int mode) {
  if (type != TouchPhase::Ended || PopupOpen || !sender) return;
  // The mode is taken over before the check for an unchanged colour, so tapping the raised button
  // still selects its tool.
  Tool_Mode = mode;
  if (sender->tag() == Colour_Index) return;
  Tap_Sound();
  Colour_Index = sender->tag();
  Reset_Pencil();
}

void PaintView::Pencil_Click(ImageButton* sender, TouchPhase type) { Colour_Click(sender, type, kPencil); }

void PaintView::ColorBrush_Click(ImageButton* sender, TouchPhase type) { Colour_Click(sender, type, kBrush); }

// ---- the bottom panel -------------------------------------------------------------------------

ActionPtr PaintView::Open_Panel_Sequence() {
  // The list is looked up when the action runs, not when it is built, so the panel shows whatever
  // category is current at that moment.
  return act::seq(act::call([this] {
                    for (ScrollList* list : {Brush_List, Pencil_List, Sticker_List}) {
                      list->set_visible(false);
                      list->set_enabled(false);
                    }
                    if (ScrollList* list = List_Of(Tool_Category)) {
                      list->set_visible(true);
                      list->set_enabled(true);
                      // Starting at the right end and scrolling back once the panel is up lets the
                      // child see that the list goes on.
                      list->jump_to_right();
                    }
                    Play_Effect("Tool_Exit.mp3");
                  }),
                  act::show(), act::back_out(act::move_by(0.5f, kPanel_Rise)), act::call([this] {
                    if (ScrollList* list = List_Of(Tool_Category)) list->scroll_to_left(0.5f);
                  }));
}

void PaintView::Bottom_PanelIN_Out() {
  // The moves are relative, so a second run on top of the first would leave the panel at the wrong
  // height.
  if (Bottom_Panel->is_running_action()) return;
  if (Bottom_Panel->name() == "CLOSE") {
    Bottom_Panel->set_name("OPEN");
    Bottom_Panel->run(Open_Panel_Sequence());
    return;
  }
  // Swap: down with the old list, up again with the new one.
  Bottom_Panel->set_name("CLOSE");
  // The old list is down and hidden at 0.5 seconds, and the reopening starts at 0.51. That gap
  // keeps hide from coming after show, which would leave the raised panel invisible.
  Bottom_Panel->run(
      act::together(act::seq(act::back_in(act::move_by(0.5f, -kPanel_Rise)),
                             act::call([this] { Bottom_Panel->set_name("OPEN"); }), act::hide()),
                    act::seq(act::delay(0.51f), Open_Panel_Sequence())));
}

// ---- painting ----------------------------------------------------------------------------------

void PaintView::Stamp(int shown) {
  // Dots past the count still hold positions from an earlier batch, so they are hidden. The call
  // belongs between the canvas's begin and end, as in DrawMove_Smooth.
  for (std::size_t i = 0; i < Dot_Sprites.size(); ++i)
    Dot_Sprites[i]->set_visible(static_cast<int>(i) < shown);
  // The batch is hidden in the scene; it shows only for the moment it is drawn into the canvas.
  Stroke_Batch->set_visible(true);
  Paint_Canvas->draw(*Stroke_Batch);
  Stroke_Batch->set_visible(false);
}

// Paints one segment by placing dot sprites along it and stamping them in batches. begin and end
// stay paired even when the segment is too short or no tool fits and nothing is drawn.
void PaintView::DrawMove_Smooth(Vec2 from, Vec2 to) {
  Paint_Canvas->begin();
  Dots_Last_Segment = 0;
  const float d = std::sqrt((from.y - to.y) * (from.y - to.y) + (from.x - to.x) * (from.x - to.x));
  // The dot of the tool in hand; none while no colour is chosen.
  bool styled = true;
  float scale = 1.0f;
  Color colour = kWhite;
  // The eraser does not remove paint; it draws larger or smaller dots, set by kEraser_Scale, in
  // the colour at index 0. Real colours start at index 1, so Colour_Index is used here without
  // subtracting 1.
  if (Tool_Category == kEraser && Colour_Index == 0) {
    scale = kEraser_Scale;
    colour = Pencil_Colours[0];
  } else if (Tool_Mode == kPencil && Colour_Index >= 1 && Colour_Index <= 12) {
    scale = kPencil_Scale;
    colour = Pencil_Colours[static_cast<std::size_t>(Colour_Index)];
  } else if (Tool_Mode == kBrush && Colour_Index >= 1 && Colour_Index <= 12) {
    scale = kBrush_Scale;
    colour = Brush_Colours[static_cast<std::size_t>(Colour_Index)];
  } else {
    styled = false;
  }
  if (d > 1.0f && styled) {
    for (Sprite* dot : Dot_Sprites) {
      dot->set_scale(scale);
      dot->set_color(colour);
    }
    // Dots one unit apart, from `from` up to (not including) `to`.
    const int n = static_cast<int>(d);
    int in_batch = 0;
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / d;
      Dot_Sprites[static_cast<std::size_t>(in_batch)]->set_position(from.x + (to.x - from.x) * t,
                                                                    from.y + (to.y - from.y) * t);
      // A full batch is stamped and the same sprites are used again, so a long segment needs no
      // more than kDot_Batch of them.
      if (++in_batch == static_cast<int>(kDot_Batch)) {
        Stamp(in_batch);
        in_batch = 0;
      }
    }
    // The rest of the segment, fewer dots than a full batch, goes in here.
    if (in_batch > 0) Stamp(in_batch);
    Dots_Last_Segment = n;
  }
  Paint_Canvas->end();

  // One scribble sound at a time: the background's delay is the gate.
  if (!Scene_Bg->is_running_action() && Colour_Index != kNo_Colour) {
    // While the delay runs no new sound starts. Lifting the finger stops both delay and sound in
    // Reset_Began, so the next stroke is heard at once.
    if (Colour_Index == 0) {
      Scene_Bg->run(act::delay(11.81f));
      Draw_Sound_ID = Play_Effect("Earaser_SFX.mp3");
    } else {
      Scene_Bg->run(act::delay(4.09f));
      Draw_Sound_ID = Play_Effect("Pancil_Draw_Sfx.mp3");
    }
  }
  // Eight seconds of painting without lifting the finger earn a praise.
  if (!Tool_Cursor->is_running_action())
    Tool_Cursor->run(act::seq(act::delay(8.0f), act::call([] { Appriciation(); })));
}

// ---- stickers ----------------------------------------------------------------------------------

Sprite* PaintView::Sticker(int tag) const {
  // Selected_Sticker is 0 when nothing is selected, so that value must not reach the tag lookup.
  if (tag <= 0) return nullptr;
  return dynamic_cast<Sprite*>(Sticker_Layer->child_by_tag(tag));
}

void PaintView::Sticker_Click(ImageButton* sender, TouchPhase type) {
  if (type != TouchPhase::Ended || PopupOpen || !sender) return;
  Tap_Sound();
  Sticker_Number = sender->tag();
  Tool_Mode = kStickers;
  // Clears the old selection first; the new sticker starts with its frame hidden and has to be
  // tapped to be selected.
  Reset_StickerData();
  Sticker_Generate();
}

void PaintView::Sticker_Generate() {
  // The count is also the new sticker's tag and does not go down on deletion, so tags stay unique:
  // after deleting 2 of 3, the next sticker is 4.
  ++Sticker_Count;
  // Select_Sticker_At raises the same counter, so the newest or last selected sticker has the
  // highest z.
  ++Sticker_Z;
  auto sticker = Sprite::make(Numbered("PTV_Use_Sticker_%d.png", Sticker_Number));
  sticker->set_position(244, 488);
  sticker->set_scale(0.6f);
  sticker->set_tag(Sticker_Count);
  const Size s = sticker->content_size();
  // As a child of the sticker, the frame moves, turns and scales with it, buttons included.
  Sprite* frame = sticker->add(Sprite::make("PTV_Frame_Selection.png"), 1);
  frame->set_name("Frame");
  frame->set_scale(1.5f);
  frame->set_position(s.w * 0.5f, s.h * 0.5f);
  frame->set_visible(false);
  for (const Frame_Button& fb : kFrame_Buttons) {
    Sprite* b = frame->add(Sprite::make(fb.picture));
    b->set_name(fb.name);
    b->set_position(fb.at);
  }
  Sticker_Layer->add(std::move(sticker), Sticker_Z);
}

void PaintView::Reset_StickerData() {
  Selected_Sticker = 0;
  // Deleted stickers leave gaps in the tags, which the null check skips.
  for (int tag = 1; tag <= Sticker_Count; ++tag)
    if (Sprite* s = Sticker(tag))
      if (Node* frame = s->child_by_name("Frame")) frame->set_visible(false);
}

// Acts on at most one frame button and tells whether one was used. It tests Touch_Point, so the
// caller has to update that first.
bool PaintView::Sticker_Button_Touch() {
  Sprite* sticker = Sticker(Selected_Sticker);
  if (!sticker) return false;
  Node* frame = sticker->child_by_name("Frame");
  if (!frame || !frame->visible()) return false;
  auto on = [&](const char* name) -> Node* {
    Node* b = frame->child_by_name(name);
    return b && Object_Touch(this, b, Touch_Point) ? b : nullptr;
  };
  const bool sticker_idle = !sticker->is_running_action();
  // Close only ends the selection and leaves the sticker on the page, which is why it does not
  // wait for the sticker to be idle.
  if (Node* b = on("Close_Btn"); b && !b->is_running_action()) {
    Tap_Sound();
    Scale_In_out(b, 0.0f, 1);
    frame->set_visible(false);
    Selected_Sticker = 0;
  } else if (Node* r = on("Rotation_Btn"); r && sticker_idle && !r->is_running_action()) {
    Tap_Sound();
    Scale_In_out(r, 0.0f, 1);
    sticker->run(act::back_out(act::rotate_by(0.05f, 5.0f)));
  } else if (Node* zi = on("Zoom_In_Btn");
             zi && sticker_idle && sticker->scale_x() <= 1.0f + kScale_Slack && !zi->is_running_action()) {
    Tap_Sound();
    Scale_In_out(zi, 0.0f, 1);
    // The test allows a step from 1.0, so the largest size is 1.1; at 1.1 the button no longer
    // answers.
    sticker->run(act::back_out(act::scale_to(0.05f, sticker->scale_x() + 0.1f)));
  } else if (Node* zo = on("Zoom_Out_Btn");
             zo && sticker_idle && sticker->scale_x() >= 0.5f - kScale_Slack && !zo->is_running_action()) {
    Tap_Sound();
    Scale_In_out(zo, 0.0f, 1);
    // In the same way a step from 0.5 is allowed, which makes 0.4 the smallest size.
    sticker->run(act::ease(act::scale_to(0.05f, sticker->scale_x() - 0.1f), act::Ease::BackIn));
  } else if (Node* del = on("Delete_Btn"); del && sticker_idle) {
    Tap_Sound();
    // The frame and its buttons go with the sticker, so none of these pointers may be used after
    // this line.
    sticker->remove_from_parent();
    Selected_Sticker = 0;
  } else {
    return false;
  }
  return true;
}

void PaintView::Select_Sticker_At(Vec2 at) {
  // The sticker in front wins where several lie under the finger.
  const std::vector<Node*> stickers = Sticker_Layer->children();
  // Walking backwards relies on children() listing the frontmost sticker last.
  for (auto it = stickers.rbegin(); it != stickers.rend(); ++it) {
    Node* s = *it;
    if (s->tag() < 1 || s->tag() > Sticker_Count || s->is_running_action() || !s->bounding_box().contains(at))
      continue;
    Tap_Sound();
    // This hides all frames and sets Selected_Sticker to 0, so it must run before the new frame is
    // shown and the new tag stored.
    Reset_StickerData();
    ++Sticker_Z;
    if (Node* frame = s->child_by_name("Frame")) frame->set_visible(true);
    s->set_z(Sticker_Z);
    Selected_Sticker = s->tag();
    return;
  }
}

// ---- touches -----------------------------------------------------------------------------------

bool PaintView::Category_Touch(Vec2 at) {
  // Expects a point in UI_Layer's coordinates, where the thumbnails live. During the half-second
  // lock it returns false, and the touch goes on to the stickers.
  if (Category_Lock->is_running_action()) return false;
  for (int k = 0; k < 4; ++k) {
    Sprite* thumb = Category_Thumbs[static_cast<std::size_t>(k)];
    if (!thumb->bounding_box().contains(at)) continue;
    Tap_Sound();
    // The old colour does not carry over: a new category paints nothing until a colour is tapped,
    // and the eraser sets 0 below.
    Colour_Index = kNo_Colour;
    Category_Lock->run(act::delay(0.5f));
    // Stops the bounce on the previous category and restores the resting size, which the stop may
    // have caught in between.
    for (Sprite* t : Category_Thumbs) {
      t->stop_all_actions();
      t->set_scale(kThumb_Scale);
    }
    // The thumbnails must stand in the order of the category constants, counting up from kBrush.
    Tool_Category = kBrush + k;
    Reset_StickerData();
    if (Tool_Category == kEraser) {
      Tool_Mode = kEraser;
      Colour_Index = 0;
      // The eraser needs no list, so an open panel goes down. A closed one must not move, or it
      // would sink another 500 units.
      if (Bottom_Panel->name() == "OPEN") {
        Bottom_Panel->set_name("CLOSE");
        Bottom_Panel->run(act::seq(act::back_in(act::move_by(0.5f, -kPanel_Rise)), act::hide()));
      }
      BridgeClass::Vibrate(25);
    } else {
      // For brush and pencil the mode is left to Colour_Click, which sets it when a colour is
      // tapped.
      if (Tool_Category == kStickers) Tool_Mode = kStickers;
      // No colour is chosen yet in the new category: none of its buttons stands raised.
      std::array<ImageButton*, 12>* buttons = Tool_Category == kBrush    ? &Brush_Buttons
                                              : Tool_Category == kPencil ? &Pencil_Buttons
                                                                         : nullptr;
      if (buttons) {
        for (int b = 0; b < 12; ++b) {
          (*buttons)[static_cast<std::size_t>(b)]->stop_all_actions();
          (*buttons)[static_cast<std::size_t>(b)]->set_position(Button_Slot(b));
        }
      }
      Bottom_PanelIN_Out();
    }
    Scale_In_out(thumb, 0.0f, -1);
    return true;
  }
  return false;
}

bool PaintView::onTouchesBegan(const Touch& touch) {
  Touch_Point = to_node(touch.location);
  // While the panel moves or a popup is open, the touch starts nothing.
  if (PopupOpen || Bottom_Panel->is_running_action()) return true;
  if (Category_Touch(UI_Layer->to_node(touch.location))) return true;
  // With a sticker selected the touch ends here even if it missed the buttons, so another sticker
  // can be picked only after this one is released.
  if (Sticker(Selected_Sticker)) {
    Sticker_Button_Touch();
    return true;
  }
  Select_Sticker_At(Sticker_Layer->to_node(touch.location));
  return true;
}

void PaintView::onTouchesMoved(const Touch& touch) {
  Touch_Point = to_node(touch.location);
  if (PopupOpen) return;
  if (Sprite* sticker = Sticker(Selected_Sticker)) {
    // The sticker follows the finger's movement, not its position, so it does not jump to the
    // finger, and the clamp keeps it inside Sticker_Area.
    const Vec2 p = sticker->position() + touch.delta();
    sticker->set_position(std::clamp(p.x, Sticker_Area.min_x(), Sticker_Area.max_x()),
                          std::clamp(p.y, Sticker_Area.min_y(), Sticker_Area.max_y()));
    return;
  }
  // Window coordinates are passed as they are, to match the canvas. The new point comes first, so
  // the dots run back towards the previous one.
  if (Tool_Mode != kStickers) DrawMove_Smooth(touch.location, touch.previous);
}

void PaintView::onTouchesEnded(const Touch& touch) {
  Touch_Point = to_node(touch.location);
  Tool_End();
}

void PaintView::Tool_End() {
  // Cancels the praise timer, so the eight seconds start again with the next stroke.
  Tool_Cursor->stop_all_actions();
  Reset_Began();
}

void PaintView::Reset_Began() {
  Hide_Hint_Parts();
  // Frees the sound gate together with stopping the sound; otherwise the next stroke could stay
  // silent until the old delay ran out.
  Scene_Bg->stop_all_actions();
  Engine::get().audio().stop_effect(Draw_Sound_ID);
  if (Setting_Panel* hud = PTV_STN.get()) hud->Show_All_Btn();
}
