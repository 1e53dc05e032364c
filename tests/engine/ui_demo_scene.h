#pragma once
// A small scene that uses every widget once: a button, a menu, a label, a progress bar filling
// by an action, a scrolling list of buttons, lines, a canvas painted through a mask, and two
// particle effects. Tests step it and touch it; picture tests can render it.
//
// Picture names it uses (all the caller needs to provide; missing ones draw as placeholders):
// "demo_button.png", "demo_button_on.png", "demo_thumb.png", "demo_bar.png", "demo_stencil.png",
// "demo_dot.png"; particle files "particles/burst_gravity.plist", "particles/swirl_radial.plist".
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image_button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_node.h"
#include "engine/ui/mask_node.h"
#include "engine/ui/menu.h"
#include "engine/ui/particles.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_list.h"

namespace eng::test {

struct UiDemo {
  Layer* layer = nullptr;
  ImageButton* button = nullptr;
  Menu* menu = nullptr;
  Label* label = nullptr;
  ProgressBar* bar = nullptr;
  ScrollList* list = nullptr;
  LineNode* lines = nullptr;
  MaskNode* mask = nullptr;
  Canvas* canvas = nullptr;
  ParticleSystem* burst = nullptr;
  ParticleSystem* swirl = nullptr;
  std::vector<std::string> events;  // what the widgets reported, in order
  int presses = 0;

  // Paints a short stroke of dots into the canvas at window coordinates.
  void paint(Vec2 from, Vec2 to) {
    canvas->begin();
    const int n = static_cast<int>(from.distance(to));
    for (int i = 0; i < n; ++i) {
      auto dot = Sprite::make("demo_dot.png");
      dot->set_position(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
      dot->set_scale(0.9f);
      dot->set_color({251, 0, 30});
      canvas->draw(*dot);
    }
    canvas->end();
  }
};

inline std::unique_ptr<Scene> make_ui_demo(UiDemo* d) {
  auto scene = std::make_unique<Scene>("UiDemo");
  d->layer = scene->add(Layer::make());

  // Painting page: a window-sized canvas seen through a stencil in the middle of the screen.
  auto stencil = Sprite::make("demo_stencil.png");
  stencil->set_position(320, 568);
  d->mask = d->layer->add(MaskNode::make(std::move(stencil), 0.2f));
  d->canvas = d->mask->add(Canvas::make());

  d->button = d->layer->add(ImageButton::make("demo_button.png", "demo_button_on.png"));
  d->button->set_position(320, 900);
  d->button->set_callback(
      [d](ImageButton*, TouchPhase p) { d->events.push_back(std::string("button ") + touch_phase_name(p)); });

  d->menu = d->layer->add(Menu::make());
  d->menu->set_position(80, 1050);
  d->menu->add_item(MenuItem::make("demo_button.png", "demo_button_on.png",
                                   [d](MenuItem*) { d->events.push_back("menu"); }));

  d->label = d->layer->add(Label::make("0", "MyriadPro-Regular.otf", 80));
  d->label->set_position(520, 1050);
  d->label->set_fill({0, 0, 0});
  d->label->set_outline(kWhite, 1);

  d->bar = d->layer->add(ProgressBar::make("demo_bar.png"));
  d->bar->set_position(320, 80);
  d->bar->set_midpoint({0, 0.5f});
  d->bar->set_bar_change_rate({1, 0});
  d->bar->run(act::progress_to(2.0f, 100.0f));

  d->list = d->layer->add(ScrollList::make(ScrollAxis::Horizontal, {500, 120}, {1280, 120}));
  d->list->set_position(70, 150);
  for (int k = 0; k < 12; ++k) {
    ImageButton* b = d->list->add_item(ImageButton::make("demo_thumb.png"));
    b->set_position(80.0f + 100.0f * static_cast<float>(k), 60.0f);
    b->set_press_zoom(false);
    b->set_tag(k + 1);
    b->set_callback([d](ImageButton* self, TouchPhase p) {
      if (p == TouchPhase::Ended) d->events.push_back("thumb " + std::to_string(self->tag()));
      if (p == TouchPhase::Cancelled) d->events.push_back("thumb cancelled");
    });
  }
  d->list->jump_to_right();
  d->list->scroll_to_left(0.5f);

  d->lines = d->layer->add(LineNode::make());
  d->lines->set_line_width(8);
  d->lines->draw_line({100, 300}, {540, 300}, kBlack);

  d->burst = d->layer->add(ParticleSystem::make("particles/burst_gravity.plist"));
  d->burst->set_position(320, 700);
  d->swirl = d->layer->add(ParticleSystem::make("particles/swirl_radial.plist"));
  d->swirl->set_position(160, 700);
  d->swirl->set_scale(-1.0f, 1.0f);
  return scene;
}

}  // namespace eng::test
