/*
 * Paints node trees into an RGBA picture held in main memory and mirrors it to the backend. A draw
 * turns the node into a draw list, then into triangles in canvas pixels, and blends them into
 * pixels_ while dirty_ grows around the pixels touched. send_dirty() uploads that rectangle at
 * once, or at end() when draws are grouped with begin(). A stencil is worked out by a separate job
 * and collected by the next paint. Since pixels_ is the full copy, the backend's picture can be
 * filled again after a loss.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/ui/picture.h"

namespace eng {

namespace {

// Canvases bigger than this many pixels a side are made coarser instead.
constexpr int kMaxSide = 4096;
// Pictures up to this many pixels are kept decoded for painting (the dots and brushes); bigger
// ones (a stencil's drawing) are read, used and let go.
constexpr std::size_t kKeepPixels = 256 * 256;

// The constructor adds to this list and the destructor removes from it, without a lock, so
// canvases must be made and destroyed on one thread.
std::vector<Canvas*>& live_canvases() {
  static std::vector<Canvas*> all;
  return all;
}

using PixelsPtr = std::shared_ptr<const Pixels>;

// Shared by the canvases and emptied when the last one is destroyed.
std::unordered_map<std::string, PixelsPtr>& kept_pictures() {
  static std::unordered_map<std::string, PixelsPtr> kept;
  return kept;
}

// The pixels of a picture as the game names it; null if they cannot be had (the headless
// backend decodes nothing: pictures then paint as plain quads of their colour).
PixelsPtr read_picture(Backend& backend, const Files& files, const std::string& name) {
  auto bytes = files.read(name);
  if (!bytes) return nullptr;
  auto px = backend.decode_pixels(*bytes);
  // sample() indexes rgba from w and h without checking, so a picture with too few bytes is turned
  // down here.
  if (!px || px->w <= 0 || px->h <= 0 || px->rgba.size() < static_cast<std::size_t>(px->w) * px->h * 4)
    return nullptr;
  return std::make_shared<const Pixels>(std::move(*px));
}

PixelsPtr picture_for_painting(const std::string& name) {
  if (name.empty() || !Engine::exists()) return nullptr;
  auto& kept = kept_pictures();
  auto it = kept.find(name);
  if (it != kept.end()) return it->second;
  PixelsPtr px = read_picture(Engine::get().backend(), Engine::get().files(), name);
  // Failed reads are not remembered and are tried again on the next request. Big pictures live
  // only as long as the caller holds the pointer.
  if (px && static_cast<std::size_t>(px->w) * px->h <= kKeepPixels) kept.emplace(name, px);
  return px;
}

// A vertex in canvas pixels (top-left origin), colour 0..1.
struct PV {
  float x, y, u, v, r, g, b, a;
};

float edge(const PV& a, const PV& b, float x, float y) {
  // Twice the signed area of the triangle a, b, (x, y): (0,0), (4,0), (0,3) gives 12. The sign
  // tells on which side of the edge the point lies.
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Pixels whose centres a triangle covers, each once even where two triangles share an edge;
// `f(x, y, wa, wb, wc)` gets the pixel and the weights of the three corners.
template <class F>
void each_pixel(PV a, PV b, PV c, int w, int h, PixelRect* touched, F&& f) {
  float area = edge(a, b, c.x, c.y);
  // The weights are divided by the area, so a triangle squashed to a line is dropped.
  if (std::fabs(area) < 1e-6f) return;
  // Counter-clockwise from here on; the weights still go to the corners in the order given.
  const bool swapped = area < 0;
  if (swapped) {
    std::swap(b, c);
    area = -area;
  }
  // The bounding box is cut to the canvas, so `f` can index its pixels without checking.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  if (x0 > x1 || y0 > y1) return;
  // An edge going one way owns the pixel centres on it, the same edge going the other way not.
  auto owns = [](const PV& p, const PV& q) { return q.y < p.y || (q.y == p.y && q.x > p.x); };
  const bool own_ab = owns(a, b), own_bc = owns(b, c), own_ca = owns(c, a);
  int min_x = w, min_y = h, max_x = -1, max_y = -1;
  for (int y = y0; y <= y1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float cx = static_cast<float>(x) + 0.5f;
      const float ea = edge(b, c, cx, cy), eb = edge(c, a, cx, cy), ec = edge(a, b, cx, cy);
      if (ea < 0 || eb < 0 || ec < 0) continue;
      // Two triangles sharing the edge (0,0)-(4,4) both get 0 at the centre (1.5, 1.5). Only the
      // one that runs the edge from (4,4) to (0,0) keeps the pixel, so translucent paint is not
      // laid on it twice.
      if ((ea == 0 && !own_bc) || (eb == 0 && !own_ca) || (ec == 0 && !own_ab)) continue;
      if (swapped) {
        // After the swap the local b is the caller's c, so these two weights trade places back.
        f(x, y, ea / area, ec / area, eb / area);
      } else {
        f(x, y, ea / area, eb / area, ec / area);
      }
      // Counted even when `f` chose to leave the pixel alone, so the rectangle may be larger than
      // the real change.
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (!touched || max_x < 0) return;
  if (touched->empty()) {
    *touched = {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
    return;
  }
  // The far edges are taken before x and y move, because they depend on the old origin. With x =
  // 2, w = 3 and new pixels 4 to 9, tx1 is 10 and the width becomes 8.
  const int tx1 = std::max(touched->x + touched->w, max_x + 1),
            ty1 = std::max(touched->y + touched->h, max_y + 1);
  touched->x = std::min(touched->x, min_x);
  touched->y = std::min(touched->y, min_y);
  touched->w = tx1 - touched->x;
  touched->h = ty1 - touched->y;
}

// Bilinear sample of a picture at (u, v) (0..1, v = 0 the top row), premultiplied, 0..1.
void sample(const Pixels& p, float u, float v, float out[4]) {
  // Texel centres sit at half positions: with a width of 4, u = 0.5 gives 1.5, an even mix of
  // texels 1 and 2. Clamping repeats the border texels beyond the edge.
  const float fx = std::clamp(u * static_cast<float>(p.w) - 0.5f, 0.0f, static_cast<float>(p.w - 1));
  const float fy = std::clamp(v * static_cast<float>(p.h) - 0.5f, 0.0f, static_cast<float>(p.h - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, p.w - 1), y1 = std::min(y0 + 1, p.h - 1);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  out[0] = out[1] = out[2] = out[3] = 0;
  const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
  const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const float k = wx[i] * wy[j];
      if (k == 0) continue;
      const std::uint8_t* s = &p.rgba[(static_cast<std::size_t>(ys[j]) * p.w + xs[i]) * 4];
      // Colours are weighted by alpha before they are averaged, so the colour hidden in
      // transparent texels does not bleed into the edges.
      const float a = s[3] * (1.0f / 255.0f);
      out[0] += k * a * s[0] * (1.0f / 255.0f);
      out[1] += k * a * s[1] * (1.0f / 255.0f);
      out[2] += k * a * s[2] * (1.0f / 255.0f);
      out[3] += k * a;
    }
  }
}

// The triangles of `list` as canvas-pixel vertices, with the picture each one shows.
struct Tri {
  PV v[3];
  std::string texture;
  bool additive;
};

template <class Map>
std::vector<Tri> triangles_of(const DrawList& list, Map&& map) {
  std::vector<Tri> out;
  for (const DrawCmd& cmd : list.cmds) {
    if (cmd.kind != DrawCmd::Kind::Triangles) {
      if (cmd.kind == DrawCmd::Kind::Text || cmd.kind == DrawCmd::Kind::Lines)
        log_once("canvas", "a canvas paints pictures and plain colours only; labels and lines are left out");
      continue;
    }
    // Commands that reach past the vertex array are cut to what is there, and then to whole
    // triangles: 8 vertices left give 6, two triangles.
    if (cmd.first >= list.vertices.size()) continue;
    std::size_t count = std::min<std::size_t>(cmd.count, list.vertices.size() - cmd.first);
    count -= count % 3;
    for (std::size_t i = 0; i < count; i += 3) {
      Tri t{{}, cmd.texture, cmd.additive};
      for (int k = 0; k < 3; ++k) {
        const DrawVertex& d = list.vertices[cmd.first + i + static_cast<std::size_t>(k)];
        t.v[k] = PV{map(d.x, d.y).first, map(d.x, d.y).second, d.u,          d.v,
                    d.r / 255.0f,        d.g / 255.0f,         d.b / 255.0f, d.a / 255.0f};
      }
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace

// A stencil being read on another thread.
struct Canvas::Pending {
  std::future<std::vector<std::uint8_t>> coverage;
};

Canvas::Canvas(Size size, Vec2 window_origin) : origin_(window_origin) {
  set_anchor({0.5f, 0.5f});
  set_content_size(size);
  if (Engine::exists()) {
    const Engine& e = Engine::get();
    const Size window = e.window_pixels(), design = e.design_size();
    if (design.w > 0 && design.h > 0) {
      // Canvas pixels per design unit: a 1600 pixel window over an 800 unit design gives 2, so a
      // canvas 100 units wide gets 200 pixels. The floor of 0.25 keeps tiny windows from making it
      // too coarse.
      sx_ = std::max(0.25f, window.w / design.w);
      sy_ = std::max(0.25f, window.h / design.h);
    }
  }
  w_ = std::max(1, static_cast<int>(std::ceil(std::max(1.0f, size.w) * sx_)));
  h_ = std::max(1, static_cast<int>(std::ceil(std::max(1.0f, size.h) * sy_)));
  if (w_ > kMaxSide || h_ > kMaxSide) {
    // Both sides shrink by one factor to keep the proportions: 8192 x 2048 becomes 4096 x 1024.
    // The scales shrink along with them so that they still match the pixel size.
    const float shrink = static_cast<float>(kMaxSide) / static_cast<float>(std::max(w_, h_));
    sx_ *= shrink;
    sy_ *= shrink;
    w_ = std::clamp(static_cast<int>(std::floor(static_cast<float>(w_) * shrink)), 1, kMaxSide);
    h_ = std::clamp(static_cast<int>(std::floor(static_cast<float>(h_) * shrink)), 1, kMaxSide);
  }
  // Starts fully transparent. Pixels are four bytes, RGBA, with colour not multiplied by alpha.
  pixels_.assign(static_cast<std::size_t>(w_) * h_ * 4, 0);
  make_target();
  live_canvases().push_back(this);
}

Canvas::~Canvas() {
  // The job holds a plain pointer to the backend, so it must be finished before the canvas goes. A
  // deferred job is run by this wait.
  if (pending_stencil_ && pending_stencil_->coverage.valid()) pending_stencil_->coverage.wait();
  auto& all = live_canvases();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) kept_pictures().clear();
  if (id_ != 0 && Engine::exists()) Engine::get().backend().destroy_canvas(id_);
}

std::unique_ptr<Canvas> Canvas::make() {
  const Size window = Engine::exists() ? Engine::get().design_size() : kDesignSize;
  return make_over(Rect{{0.0f, 0.0f}, window});
}

std::unique_ptr<Canvas> Canvas::make(Size size) { return std::make_unique<Canvas>(size); }

std::unique_ptr<Canvas> Canvas::make_over(Rect area) {
  auto c = std::make_unique<Canvas>(area.size, area.origin);
  // The anchor is the middle of the canvas, so the centre is the position that makes it cover
  // `area`.
  c->set_position(area.center());
  return c;
}

void Canvas::make_target() {
  id_ = 0;
  if (!Engine::exists()) return;
  Backend& b = Engine::get().backend();
  // Each canvas installs the same callback. It captures nothing, so it stays valid after the
  // canvas that set it is gone.
  b.canvases_lost = [] { Canvas::rebuild_all(); };
  // While id_ is 0 there is no backend picture; painting still works on pixels_ and nothing is
  // uploaded.
  id_ = b.create_pixel_canvas(w_, h_);
}

std::string Canvas::texture_name() const { return "@canvas:" + std::to_string(id_); }

// A plain flag, not a counter: after two calls to begin(), a single end() closes the group.
void Canvas::begin() { open_ = true; }

void Canvas::draw(const Node& node) {
  DrawList list;
  node.draw_tree(list, Affine::identity());
  paint(list);
  // Outside begin() and end() each draw uploads by itself; inside, the rectangles add up to one
  // upload.
  if (!open_) send_dirty();
}

void Canvas::end() {
  open_ = false;
  send_dirty();
}

void Canvas::set_stencil(const Node& stencil, float alpha_threshold) {
  // Lets an earlier job finish before it is replaced below; its result is then dropped unread.
  if (pending_stencil_ && pending_stencil_->coverage.valid()) pending_stencil_->coverage.wait();
  DrawList list;
  stencil.draw_tree(list, Affine::identity());
  // The triangles are copies, so the stencil node may change or go away once this call returns.
  std::vector<Tri> tris =
      triangles_of(list, [this](float x, float y) { return std::make_pair(px(x), py(y)); });
  // The pictures are read here (the files are the main thread's), decoded there.
  std::vector<std::pair<std::string, std::string>> paths;  // name, the file's bytes
  // decode_pixels() is called on this pointer from the job, so a backend must allow that call
  // outside the main thread.
  Backend* backend = Engine::exists() ? &Engine::get().backend() : nullptr;
  for (const Tri& t : tris) {
    if (t.texture.empty() ||
        std::any_of(paths.begin(), paths.end(), [&](auto& p) { return p.first == t.texture; }))
      continue;
    auto path = Engine::exists() ? Engine::get().files().read(t.texture) : std::nullopt;
    // Each picture is listed once. One that cannot be read gets empty bytes and ends up as no
    // picture in the job.
    paths.emplace_back(t.texture, path.value_or(""));
  }
  const int w = w_, h = h_;
  const float threshold = std::clamp(alpha_threshold, 0.0f, 1.0f);
  auto work = [tris = std::move(tris), paths = std::move(paths), backend, w, h, threshold]() {
    std::unordered_map<std::string, std::optional<Pixels>> pictures;
    for (const auto& [name, path] : paths)
      pictures[name] = backend && !path.empty() ? backend->decode_pixels(path) : std::nullopt;
    // One byte per canvas pixel. Triangles only ever set it to 1, so overlapping parts of a
    // stencil add up.
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * h, 0);
    for (const Tri& t : tris) {
      const Pixels* pic = nullptr;
      if (auto it = pictures.find(t.texture); it != pictures.end() && it->second && it->second->w > 0)
        pic = &*it->second;
      each_pixel(t.v[0], t.v[1], t.v[2], w, h, nullptr, [&](int x, int y, float ka, float kb, float kc) {
        // Without a picture the corners' alpha alone decides. With one the two multiply: corner
        // alpha 1 and picture alpha 0.4 stay outside at a threshold of 0.5.
        float alpha = ka * t.v[0].a + kb * t.v[1].a + kc * t.v[2].a;
        if (pic) {
          float s[4];
          sample(*pic, ka * t.v[0].u + kb * t.v[1].u + kc * t.v[2].u,
                 ka * t.v[0].v + kb * t.v[1].v + kc * t.v[2].v, s);
          alpha *= s[3];
        }
        // A threshold of 1 or more could never be passed: it means wherever the stencil drew.
        if (threshold >= 1.0f ? alpha > 0.0f : alpha > threshold)
          cover[static_cast<std::size_t>(y) * w + x] = 1;
      });
    }
    return cover;
  };
  pending_stencil_ = std::make_unique<Pending>();
#if defined(__EMSCRIPTEN__)
  // The browser build has no threads: the stencil is read when it is first needed.
  constexpr std::launch kLaunch = std::launch::deferred;
#else
  constexpr std::launch kLaunch = std::launch::async;
#endif
  pending_stencil_->coverage = std::async(kLaunch, std::move(work));
}

void Canvas::wait_for_stencil() {
  if (!pending_stencil_) return;
  // get() blocks until the job is done and can be called once per future, hence the reset that
  // follows. Later calls return at once.
  if (pending_stencil_->coverage.valid()) stencil_ = pending_stencil_->coverage.get();
  pending_stencil_.reset();
}

void Canvas::paint(const DrawList& list) {
  if (list.cmds.empty()) return;
  // Must come before `masked` is read, or this paint would still use the previous stencil or none.
  wait_for_stencil();
  std::vector<Tri> tris =
      triangles_of(list, [this](float x, float y) { return std::make_pair(px(x), py(y)); });
  // Two triangles count as one quad, rounded down for each call: 3 triangles add 1.
  quads_ += tris.size() / 2;
  // An empty stencil_ means no stencil. One that covers nothing is full of zeros instead, and
  // blocks all paint.
  const bool masked = !stencil_.empty();
  PixelsPtr pic;
  std::string pic_name;
  for (const Tri& t : tris) {
    // Neighbouring triangles with the same texture share the loaded picture. Without this,
    // pictures too big to be kept would be decoded again for each triangle.
    if (t.texture != pic_name || (!pic && !t.texture.empty())) {
      pic_name = t.texture;
      pic = picture_for_painting(t.texture);
    }
    each_pixel(t.v[0], t.v[1], t.v[2], w_, h_, &dirty_, [&](int x, int y, float ka, float kb, float kc) {
      const std::size_t at = static_cast<std::size_t>(y) * w_ + x;
      if (masked && !stencil_[at]) return;
      const PV& a = t.v[0];
      const PV& b = t.v[1];
      const PV& c = t.v[2];
      // Opaque white, so without a picture the corner colours are used as they are.
      float s[4] = {1, 1, 1, 1};
      if (pic) sample(*pic, ka * a.u + kb * b.u + kc * c.u, ka * a.v + kb * b.v + kc * c.v, s);
      const float cr = ka * a.r + kb * b.r + kc * c.r, cg = ka * a.g + kb * b.g + kc * c.g;
      const float cb = ka * a.b + kb * b.b + kc * c.b, ca = ka * a.a + kb * b.a + kc * c.a;
      // Source premultiplied by its alpha.
      const float sa = s[3] * ca, sr = s[0] * cr * ca, sg = s[1] * cg * ca, sb = s[2] * cb * ca;
      if (sa <= 0.0f) return;
      std::uint8_t* d = &pixels_[at * 4];
      const float da = d[3] * (1.0f / 255.0f);
      // Stored colours are multiplied by their alpha for the blend and divided by the new alpha
      // afterwards. Half-opaque red on an empty pixel gives oa = 0.5 and orr = 0.5, stored as red
      // 255 with alpha 128.
      const float dr = d[0] * (1.0f / 255.0f) * da, dg = d[1] * (1.0f / 255.0f) * da,
                  db = d[2] * (1.0f / 255.0f) * da;
      float oa, orr, og, ob;
      if (t.additive) {
        // Additive paint sums alpha as well as colour, each capped at 1; the other branch lays the
        // source over what is there.
        oa = std::min(1.0f, da + sa);
        orr = std::min(1.0f, dr + sr);
        og = std::min(1.0f, dg + sg);
        ob = std::min(1.0f, db + sb);
      } else {
        oa = sa + da * (1.0f - sa);
        orr = sr + dr * (1.0f - sa);
        og = sg + dg * (1.0f - sa);
        ob = sb + db * (1.0f - sa);
      }
      auto byte = [](float f) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
      };
      if (oa <= 0.0f) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return;
      }
      d[0] = byte(orr / oa);
      d[1] = byte(og / oa);
      d[2] = byte(ob / oa);
      d[3] = byte(oa);
    });
  }
}

void Canvas::send_dirty() {
  if (dirty_.empty()) return;
  if (id_ != 0 && Engine::exists()) Engine::get().backend().update_canvas(id_, dirty_, pixels_.data());
  // Cleared even when nothing was sent: pixels_ keeps the paint, and rebuild() sends the whole
  // picture.
  dirty_ = {};
}

std::array<std::uint8_t, 4> Canvas::pixel_at(Vec2 p) const {
  // floor() matters just left of or above the canvas: -0.3 becomes -1 and is refused, where a bare
  // cast would give pixel 0.
  const int x = static_cast<int>(std::floor(px(p.x))), y = static_cast<int>(std::floor(py(p.y)));
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  const std::uint8_t* d = &pixels_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  return {d[0], d[1], d[2], d[3]};
}

void Canvas::clear() {
  quads_ = 0;
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  // Everything changed, so the whole canvas is sent, now or at end(). The stencil stays in force.
  dirty_ = {0, 0, w_, h_};
  if (!open_) send_dirty();
}

void Canvas::rebuild() {
  if (!Engine::exists()) return;
  // The backend made the picture again under the same name (the frame being painted may already
  // name it); it only needs every pixel again.
  if (id_ == 0) make_target();
  dirty_ = {0, 0, w_, h_};
  // Sent even between begin() and end(), because the backend's picture has lost its content and
  // may be shown before the group is closed.
  send_dirty();
}

void Canvas::rebuild_all() {
  for (Canvas* c : live_canvases()) c->rebuild();
}

void Canvas::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  const Size s = content_size();
  // The whole picture is stretched over the content size, so a canvas made coarser still covers
  // the same area.
  ui::draw_picture(out, texture_name(), false, world, Rect{0, 0, s.w, s.h}, Rect{0, 0, 1, 1}, color, opacity);
}

}  // namespace eng
