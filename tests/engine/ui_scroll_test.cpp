// Scrolling lists: their ends, jumps and timed scrolls, dragging (also from a button inside,
// which then gets cancelled), springing back, and clipping of what they hold.
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/ui/image_button.h"
#include "engine/ui/scroll_list.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

class ScrollTest : public test::PictureTest {
 protected:
  ScrollTest() {
    picture("thumb.png", 100, 60);
    layer = t.run_layer();
  }

  // A vertical list whose view covers x 100..300, y 100..500 on screen, 1000 units tall inside,
  // showing its top end.
  ScrollList* vertical(bool bounce = true) {
    ScrollList* l = layer->add(ScrollList::make(ScrollAxis::Vertical, {200, 400}, {200, 1000}));
    l->set_position(100, 100);
    l->set_bounce(bounce);
    return l;
  }

  ImageButton* button_in(ScrollList* list, Vec2 at) {
    ImageButton* b = list->add_item(ImageButton::make("thumb.png"));
    b->set_position(at);
    b->set_callback([this](ImageButton*, TouchPhase p) { phases.push_back(touch_phase_name(p)); });
    return b;
  }

  Layer* layer = nullptr;
  std::vector<std::string> phases;
};

TEST_F(ScrollTest, JumpsAndTimedScrollsReachTheEnds) {
  ScrollList* v = vertical();
  ScrollList* h = layer->add(ScrollList::make(ScrollAxis::Horizontal, {400, 100}, {1280, 100}));
  EXPECT_FLOAT_EQ(v->offset().y, -600.0f);  // a new list shows its top (or left) end
  EXPECT_FLOAT_EQ(h->offset().x, 0.0f);

  struct Case {
    const char* what;
    ScrollList* list;
    void (ScrollList::*jump)();
    void (ScrollList::*scroll)(float);
    void (ScrollList::*opposite)();
    float target;
  };
  const Case cases[] = {
      {"bottom", v, &ScrollList::jump_to_bottom, &ScrollList::scroll_to_bottom, &ScrollList::jump_to_top,
       0.0f},
      {"top", v, &ScrollList::jump_to_top, &ScrollList::scroll_to_top, &ScrollList::jump_to_bottom, -600.0f},
      {"right", h, &ScrollList::jump_to_right, &ScrollList::scroll_to_right, &ScrollList::jump_to_left,
       -880.0f},
      {"left", h, &ScrollList::jump_to_left, &ScrollList::scroll_to_left, &ScrollList::jump_to_right, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto along = [&] {
      return c.list->axis() == ScrollAxis::Vertical ? c.list->offset().y : c.list->offset().x;
    };
    (c.list->*c.jump)();
    EXPECT_FLOAT_EQ(along(), c.target);

    (c.list->*c.opposite)();
    const float from = along();
    (c.list->*c.scroll)(1.0f);
    EXPECT_TRUE(c.list->scrolling());
    t.seconds(0.5);
    // Fast at first, slowing down: well past half way at half time, not there yet.
    const float done = (along() - from) / (c.target - from);
    EXPECT_GT(done, 0.8f);
    EXPECT_LT(done, 0.95f);
    t.seconds(0.5);
    EXPECT_FLOAT_EQ(along(), c.target);
    EXPECT_FALSE(c.list->scrolling());
  }

  // A new inner size keeps the top in view.
  v->jump_to_top();
  v->set_inner_size({200, 1250});
  EXPECT_FLOAT_EQ(v->offset().y, -850.0f);
  // An inner container smaller than the view sits at the top, and cannot scroll.
  v->set_inner_size({200, 300});
  EXPECT_FLOAT_EQ(v->start_offset(), 100.0f);
  EXPECT_FLOAT_EQ(v->end_offset(), 100.0f);
  EXPECT_FLOAT_EQ(v->offset().y, 100.0f);
}

TEST_F(ScrollTest, DragThatBeginsOnAButtonScrollsAndCancelsIt) {
  ScrollList* list = vertical();
  // Inner (100, 700) is on screen at (200, 200) while the list shows its top.
  button_in(list, {100, 700});

  t.input().touch_down(0, {200, 200});
  t.step();
  t.input().touch_move(0, {200, 205});  // a small wobble is still a tap
  t.step();
  EXPECT_FLOAT_EQ(list->offset().y, -600.0f);
  t.input().touch_move(0, {200, 260});  // now it is a scroll
  t.step();
  EXPECT_FLOAT_EQ(list->offset().y, -540.0f);  // the content follows the finger from where it began
  t.input().touch_move(0, {200, 300});
  t.step();
  EXPECT_FLOAT_EQ(list->offset().y, -500.0f);
  t.input().touch_up(0, {200, 300});
  t.step();
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "cancelled"}));

  // A plain tap on the same button still works once the list has settled.
  t.seconds(3);
  list->jump_to_top();
  phases.clear();
  t.tap({200, 200});
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));

  // A disabled list does not scroll; its buttons still take their touches.
  list->set_enabled(false);
  phases.clear();
  t.drag({200, 200}, {200, 300});
  EXPECT_FLOAT_EQ(list->offset().y, -600.0f);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "moved", "moved", "moved", "cancelled"}));
}

TEST_F(ScrollTest, DraggingTheBackgroundGlidesAndSpringsBackPastTheEnds) {
  ScrollList* list = vertical();
  // A slow drag, finger resting before it lifts: the content follows and stays.
  t.input().touch_down(0, {200, 200});
  t.step();
  t.input().touch_move(0, {200, 300});
  t.step();
  EXPECT_FLOAT_EQ(list->offset().y, -500.0f);
  t.seconds(0.5);
  t.input().touch_up(0, {200, 300});
  t.step();
  t.seconds(1);
  EXPECT_FLOAT_EQ(list->offset().y, -500.0f);

  // A flick: the list glides on after the finger lifts and comes to rest inside its range.
  t.drag({200, 200}, {200, 300});
  const float at_release = list->offset().y;
  t.seconds(3);
  EXPECT_GT(list->offset().y, at_release + 20.0f);
  EXPECT_LE(list->offset().y, 0.0f);
  EXPECT_FALSE(list->scrolling());

  // Pulled past the top end: it follows half way and springs back when let go.
  list->jump_to_top();
  t.input().touch_down(0, {200, 300});
  t.step();
  t.input().touch_move(0, {200, 200});
  t.step();
  EXPECT_FLOAT_EQ(list->offset().y, -650.0f);
  t.input().touch_up(0, {200, 200});
  t.step();
  t.seconds(2);
  EXPECT_FLOAT_EQ(list->offset().y, -600.0f);

  // Without bounce it stops hard at the end.
  list->set_bounce(false);
  t.drag({200, 300}, {200, 200});
  EXPECT_FLOAT_EQ(list->offset().y, -600.0f);
}

TEST_F(ScrollTest, ClipsTouchesAndDrawingToItsView) {
  ScrollList* list = vertical();
  // On screen this button spans y 90..150; the view begins at y 100.
  button_in(list, {100, 620});
  int layer_began = 0;
  layer->listen_touches({[&](const Touch&) { return ++layer_began, true; }, {}, {}, {}});

  t.tap({200, 95});  // on the button, outside the view: it goes past the button
  EXPECT_TRUE(phases.empty());
  EXPECT_EQ(layer_began, 1);
  t.tap({200, 120});
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
  // A touch inside the view that misses every item still belongs to the list.
  t.tap({200, 450});
  EXPECT_EQ(layer_began, 1);

  // Drawing: the items between a clip push and pop of the view's rectangle.
  t.engine().render();
  const DrawList& l = t.backend().last_frame();
  std::vector<std::string> seq;
  for (const DrawCmd& c : l.cmds) {
    if (c.kind == DrawCmd::Kind::ClipPush) {
      EXPECT_EQ(c.clip, (Rect{100, 100, 200, 400}));
      seq.push_back("push");
    } else if (c.kind == DrawCmd::Kind::ClipPop) {
      seq.push_back("pop");
    } else if (c.kind == DrawCmd::Kind::Triangles && c.texture == "thumb.png") {
      seq.push_back("thumb");
    }
  }
  EXPECT_EQ(seq, (std::vector<std::string>{"push", "thumb", "pop"}));

  // A hidden list draws nothing and silences its items.
  list->set_visible(false);
  phases.clear();
  t.tap({200, 120});
  EXPECT_TRUE(phases.empty());
  EXPECT_EQ(layer_began, 2);
  t.engine().render();
  for (const DrawCmd& c : t.backend().last_frame().cmds) EXPECT_NE(c.kind, DrawCmd::Kind::ClipPush);
}

}  // namespace
}  // namespace eng
