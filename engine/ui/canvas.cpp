#include "engine/ui/canvas.h"

#include <algorithm>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/core/engine.h"
#include "engine/ui/picture.h"

namespace eng {

namespace {

std::vector<Canvas*>& live_canvases() {
  static std::vector<Canvas*> all;
  return all;
}

}  // namespace

Canvas::Canvas(Size size) {
  set_anchor({0.5f, 0.5f});
  set_content_size(size);
  if (Engine::exists()) id_ = Engine::get().backend().create_canvas(size);
  live_canvases().push_back(this);
}

Canvas::~Canvas() {
  auto& all = live_canvases();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (id_ != 0 && Engine::exists()) Engine::get().backend().destroy_canvas(id_);
}

std::unique_ptr<Canvas> Canvas::make() {
  const Size window = Engine::exists() ? Engine::get().design_size() : Size{640.0f, 1136.0f};
  auto c = make(window);
  c->set_position(window.w * 0.5f, window.h * 0.5f);
  return c;
}

std::unique_ptr<Canvas> Canvas::make(Size size) { return std::make_unique<Canvas>(size); }

std::string Canvas::texture_name() const { return "@canvas:" + std::to_string(id_); }

void Canvas::begin() { open_ = true; }

void Canvas::draw(const Node& node) {
  DrawList list;
  node.draw_tree(list, Affine::identity());
  if (open_) {
    ui::append(pending_, list);
  } else {
    bake(list);
  }
}

void Canvas::end() {
  open_ = false;
  bake(pending_);
  pending_.clear();
}

void Canvas::bake(const DrawList& list) {
  if (list.cmds.empty()) return;
  if (id_ != 0 && Engine::exists()) Engine::get().backend().draw_into_canvas(id_, list);
  ui::append(history_, list);
}

void Canvas::clear() {
  history_.clear();
  pending_.clear();
  if (!Engine::exists()) return;
  Backend& b = Engine::get().backend();
  if (id_ != 0) b.destroy_canvas(id_);
  id_ = b.create_canvas(content_size());
}

void Canvas::rebuild() {
  if (!Engine::exists()) return;
  Backend& b = Engine::get().backend();
  if (id_ != 0) b.destroy_canvas(id_);
  id_ = b.create_canvas(content_size());
  if (!history_.cmds.empty()) b.draw_into_canvas(id_, history_);
}

void Canvas::rebuild_all() {
  for (Canvas* c : live_canvases()) c->rebuild();
}

void Canvas::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  const Size s = content_size();
  ui::draw_picture(out, texture_name(), false, world, Rect{0, 0, s.w, s.h}, Rect{0, 0, 1, 1}, color, opacity);
}

}  // namespace eng
