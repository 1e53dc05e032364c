// The SDL renderer on an offscreen surface: what a draw list paints, read back from screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_memory.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace {

namespace fs = std::filesystem;
using eng::DrawCmd;
using eng::DrawList;
using eng::DrawVertex;

struct Rgb {
  int r, g, b;
};

// Each test runs on the software renderer (screenshots, headless runs) and on OpenGL through
// SDL's offscreen video driver (what a window uses), where that is available.
enum class Driver { Software, OpenGL };

class Renderer : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    dir_ = fs::temp_directory_path() / ("tb_renderer_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir_);
    // Pictures the tests draw: solid green, and a stencil whose left half is opaque and right
    // half faint (alpha 100).
    eng::Image green{4, 4, {}};
    for (int i = 0; i < 16; ++i) green.rgba.insert(green.rgba.end(), {0, 200, 0, 255});
    ASSERT_TRUE(eng::save_png(green, (dir_ / "green.png").string()));
    eng::Image half{4, 1, {}};
    for (int i = 0; i < 4; ++i)
      half.rgba.insert(half.rgba.end(), {255, 255, 255, std::uint8_t(i < 2 ? 255 : 100)});
    ASSERT_TRUE(eng::save_png(half, (dir_ / "half.png").string()));
    // A large picture that shows only a ring in its middle: red outside, blue inside, clear around.
    eng::Image ring{160, 160, {}};
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        const int d = std::max(std::abs(x - 80), std::abs(y - 70));
        const std::uint8_t a = d < 30 ? 255 : d < 34 ? 128 : 0;
        ring.rgba.insert(ring.rgba.end(),
                         {std::uint8_t(d < 15 ? 0 : 255), 0, std::uint8_t(d < 15 ? 255 : 0), a});
      }
    ASSERT_TRUE(eng::save_png(ring, (dir_ / "ring.png").string()));

    eng::SdlBackendConfig bc;
    bc.headless = GetParam() == Driver::Software;
    if (GetParam() == Driver::OpenGL) {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      bc.device = eng::Size{640, 1136};
      bc.exact_window = true;
      bc.vsync = false;
      bc.render_driver = "opengl";
      bc.audio = std::make_unique<eng::SilentAudio>();
    }
    std::string why;
    auto backend = eng::SdlBackend::make(std::move(bc), &why);
    if (!backend && GetParam() == Driver::OpenGL) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    ASSERT_TRUE(backend) << why;
    if (GetParam() == Driver::OpenGL && backend->renderer_name() != "opengl")
      GTEST_SKIP() << "offscreen rendering fell back to " << backend->renderer_name();
    sdl_ = backend.get();
    eng::EngineConfig ec;
    ec.resource_paths = {dir_.string()};
    eng::set_log_to_stderr(false);
    engine_ = std::make_unique<eng::Engine>(std::move(backend), ec);
  }
  void TearDown() override {
    engine_.reset();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::set_log_to_stderr(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A quad over design rectangle (x, y, w, h) with a flat colour.
  static void quad(DrawList& l, const std::string& tex, float x, float y, float w, float h,
                   Rgb c = {255, 255, 255}, std::uint8_t a = 255, bool additive = false) {
    auto r = static_cast<std::uint8_t>(c.r), g = static_cast<std::uint8_t>(c.g),
         b = static_cast<std::uint8_t>(c.b);
    const DrawVertex v[4] = {{x, y, 0, 1, r, g, b, a},
                             {x + w, y, 1, 1, r, g, b, a},
                             {x + w, y + h, 1, 0, r, g, b, a},
                             {x, y + h, 0, 0, r, g, b, a}};
    l.add_quad(tex, v, additive);
  }
  static DrawCmd cmd(DrawCmd::Kind k) {
    DrawCmd c;
    c.kind = k;
    return c;
  }

  // Presents the list and reads the frame back.
  eng::Image paint(const DrawList& l) {
    sdl_->present(l);
    const std::string file = (dir_ / "frame.png").string();
    EXPECT_TRUE(sdl_->screenshot(file));
    auto img = eng::load_png(file);
    EXPECT_TRUE(img);
    return img ? *img : eng::Image{};
  }
  // Frames painted with fill saving are those painted whole, frame by frame: exactly in the
  // software renderer; through OpenGL a copy may round by one (by two under a veil, which
  // darkens the kept layer's copy where painting everything darkens each picture).
  void expect_same_frames(const std::vector<eng::Image>& kept, const std::vector<eng::Image>& whole,
                          int gl_tolerance = 1) {
    ASSERT_EQ(kept.size(), whole.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      const eng::ImageDiff d =
          eng::compare_images(kept[k], whole[k], GetParam() == Driver::Software ? 0 : gl_tolerance);
      ASSERT_TRUE(d.same_size);
      EXPECT_EQ(d.bad_pixels, 0u) << "largest difference " << d.max_channel;
    }
  }
  // The pixel at design point (x, y).
  static Rgb at(const eng::Image& img, float x, float y) {
    const int px = static_cast<int>(x), py = static_cast<int>(1136.0f - y);
    if (img.rgba.empty() || px < 0 || py < 0 || px >= img.w || py >= img.h) return {-1, -1, -1};
    const std::uint8_t* p = img.at(px, py);
    return {p[0], p[1], p[2]};
  }
  static bool near(Rgb a, Rgb b, int tol = 8) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }

  fs::path dir_;
  eng::SdlBackend* sdl_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
};

#define EXPECT_COLOR(img, x, y, want)                                                                       \
  do {                                                                                                      \
    const Rgb got_ = at(img, x, y);                                                                         \
    EXPECT_TRUE(near(got_, want)) << "at (" << (x) << "," << (y) << "): " << got_.r << "," << got_.g << "," \
                                  << got_.b;                                                                \
  } while (0)

TEST_P(Renderer, PaintsColouredAndTexturedQuadsWithYUpAndAPlaceholderForMissingPictures) {
  DrawList l;
  quad(l, "", 10, 10, 100, 100, {255, 0, 0});
  quad(l, "green.png", 200, 10, 100, 100);
  quad(l, "no_such_picture.png", 400, 10, 100, 100);
  quad(l, "", 0, 1036, 640, 100, {0, 0, 255}, 128);  // half-transparent band at the top
  const eng::Image img = paint(l);
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 1136);
  EXPECT_COLOR(img, 60, 60, (Rgb{255, 0, 0}));
  EXPECT_COLOR(img, 250, 60, (Rgb{0, 200, 0}));
  EXPECT_COLOR(img, 150, 60, (Rgb{0, 0, 0}));
  EXPECT_COLOR(img, 320, 1100, (Rgb{0, 0, 128}));
  EXPECT_COLOR(img, 320, 600, (Rgb{0, 0, 0}));
  // The placeholder is loud: somewhere in its box there is magenta.
  bool magenta = false;
  for (float y = 12; y < 108; y += 2)
    for (float x = 402; x < 498; x += 2) magenta |= near(at(img, x, y), Rgb{255, 0, 255}, 40);
  EXPECT_TRUE(magenta);
  EXPECT_EQ(sdl_->missing_pictures(), 1u);
}

// A PNG of a few bytes whose header claims 20000 x 20000 pixels (1.6 GB to decode) is refused
// before any decoding: the placeholder shows, with one log line saying why.
TEST_P(Renderer, APictureOverThePixelBudgetIsNotDecoded) {
  {
    std::ofstream out(dir_ / "huge.png", std::ios::binary);
    const unsigned char head[33] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                    13,   'I',  'H', 'D', 'R',  0,    0,    0x4e, 0x20, 0, 0,
                                    0x4e, 0x20, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
  }
  std::vector<std::string> lines;
  const int sink = eng::add_log_sink([&](const std::string&, const std::string& text) {
    if (text.find("huge.png") != std::string::npos) lines.push_back(text);
  });
  DrawList l;
  quad(l, "huge.png", 400, 10, 100, 100);
  const eng::Image img = paint(l);
  sdl_->present(l);  // drawn again: nothing more is said
  eng::remove_log_sink(sink);
  bool magenta = false;
  for (float y = 12; y < 108; y += 2)
    for (float x = 402; x < 498; x += 2) magenta |= near(at(img, x, y), Rgb{255, 0, 255}, 40);
  EXPECT_TRUE(magenta);
  EXPECT_EQ(sdl_->missing_pictures(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("20000x20000"), std::string::npos) << lines[0];
  EXPECT_FALSE(sdl_->picture_size((dir_ / "huge.png").string()));
  EXPECT_FALSE(eng::load_png((dir_ / "huge.png").string()));
}

TEST_P(Renderer, AdditiveQuadsBrightenWhatIsBeneath) {
  DrawList l;
  quad(l, "", 100, 100, 200, 200, {100, 0, 0});
  quad(l, "", 100, 100, 200, 200, {100, 0, 0}, 255, true);
  const eng::Image img = paint(l);
  EXPECT_COLOR(img, 200, 200, (Rgb{200, 0, 0}));
}

TEST_P(Renderer, ClipsNestAndPopBack) {
  DrawList l;
  DrawCmd outer = cmd(DrawCmd::Kind::ClipPush);
  outer.clip = eng::Rect(0, 0, 300, 300);
  l.add(outer);
  DrawCmd inner = cmd(DrawCmd::Kind::ClipPush);
  inner.clip = eng::Rect(100, 100, 400, 400);  // intersected with the outer: 100..300
  l.add(inner);
  quad(l, "", 0, 0, 640, 640, {255, 255, 255});
  l.add(cmd(DrawCmd::Kind::ClipPop));
  quad(l, "", 0, 0, 50, 50, {0, 255, 0});  // only the outer clip applies again
  l.add(cmd(DrawCmd::Kind::ClipPop));
  quad(l, "", 600, 1000, 40, 40, {0, 0, 255});  // no clip at all
  const eng::Image img = paint(l);
  EXPECT_COLOR(img, 200, 200, (Rgb{255, 255, 255}));
  EXPECT_COLOR(img, 50 + 25, 200, (Rgb{0, 0, 0}));
  EXPECT_COLOR(img, 350, 200, (Rgb{0, 0, 0}));
  EXPECT_COLOR(img, 25, 25, (Rgb{0, 255, 0}));
  EXPECT_COLOR(img, 620, 1020, (Rgb{0, 0, 255}));
}

TEST_P(Renderer, MaskShowsContentOnlyWhereTheStencilPassesTheThreshold) {
  struct Case {
    float threshold;
    bool faint_half_shows;
  };
  for (const Case c : {Case{0.0f, true}, Case{0.5f, false}, Case{0.3f, true}}) {
    SCOPED_TRACE(c.threshold);
    DrawList l;
    quad(l, "", 0, 0, 640, 1136, {0, 0, 80});  // background, outside the mask
    l.add(cmd(DrawCmd::Kind::MaskBegin));
    quad(l, "half.png", 100, 100, 400, 100);  // stencil: left half opaque, right half alpha 100
    DrawCmd content = cmd(DrawCmd::Kind::MaskContent);
    content.alpha_threshold = c.threshold;
    l.add(content);
    quad(l, "", 0, 0, 640, 640, {255, 255, 0});
    l.add(cmd(DrawCmd::Kind::MaskEnd));
    const eng::Image img = paint(l);
    EXPECT_COLOR(img, 150, 150, (Rgb{255, 255, 0}));
    EXPECT_COLOR(img, 320, 400, (Rgb{0, 0, 80}));  // content outside the stencil stays hidden
    const Rgb faint = at(img, 450, 150);
    EXPECT_EQ(!near(faint, Rgb{0, 0, 80}), c.faint_half_shows) << faint.r << "," << faint.g << "," << faint.b;
  }
}

TEST_P(Renderer, LinesAndLabelsLeaveInk) {
  DrawList l;
  DrawCmd line = cmd(DrawCmd::Kind::Lines);
  line.first = 0;
  line.count = 2;
  line.line_width = 10;
  l.vertices.push_back({100, 600, 0, 0, 255, 128, 0, 255});
  l.vertices.push_back({500, 600, 0, 0, 255, 128, 0, 255});
  l.add(line);

  DrawCmd text = cmd(DrawCmd::Kind::Text);
  text.text = "Hello";
  text.style.size = 60;
  text.style.fill = {255, 255, 255};
  text.style.outline = {255, 0, 0};
  text.style.outline_width = 3;
  const eng::Size ts = sdl_->text_size("", text.style, text.text);
  EXPECT_GT(ts.w, 60.0f);
  EXPECT_GT(ts.h, 40.0f);
  EXPECT_GT(sdl_->text_size("", text.style, "Hello\nHello").h, ts.h * 1.5f);
  text.first = static_cast<std::uint32_t>(l.vertices.size());
  text.count = 6;
  const float x = 100, y = 800;
  const DrawVertex c[4] = {
      {x, y, 0, 1}, {x + ts.w, y, 1, 1}, {x + ts.w, y + ts.h, 1, 0}, {x, y + ts.h, 0, 0}};
  for (int i : {0, 1, 2, 0, 2, 3}) l.vertices.push_back(c[i]);
  l.add(text);

  const eng::Image img = paint(l);
  EXPECT_COLOR(img, 300, 600, (Rgb{255, 128, 0}));
  EXPECT_COLOR(img, 300, 610, (Rgb{0, 0, 0}));
  int white = 0, red = 0;
  for (float py = y; py < y + ts.h; py += 1)
    for (float px = x; px < x + ts.w; px += 1) {
      white += near(at(img, px, py), Rgb{255, 255, 255}, 30);
      red += near(at(img, px, py), Rgb{255, 0, 0}, 30);
    }
  EXPECT_GT(white, 100);
  EXPECT_GT(red, 100);
}

TEST_P(Renderer, CanvasesKeepWhatIsDrawnIntoThemAndShowAsPictures) {
  const int id = sdl_->create_canvas({100, 100});
  DrawList stroke;
  quad(stroke, "", 0, 0, 50, 100, {255, 0, 0});  // left half of the canvas, canvas units
  sdl_->draw_into_canvas(id, stroke);
  DrawList stroke2;
  quad(stroke2, "", 50, 50, 50, 50, {0, 0, 255});  // top-right quarter, baked on top
  sdl_->draw_into_canvas(id, stroke2);

  DrawList l;
  quad(l, "@canvas:" + std::to_string(id), 300, 300, 200, 200);
  const eng::Image img = paint(l);
  EXPECT_COLOR(img, 350, 400, (Rgb{255, 0, 0}));
  EXPECT_COLOR(img, 450, 450, (Rgb{0, 0, 255}));
  EXPECT_COLOR(img, 450, 350, (Rgb{0, 0, 0}));
  sdl_->destroy_canvas(id);
  DrawList after;
  quad(after, "@canvas:" + std::to_string(id), 300, 300, 200, 200);
  const eng::Image gone = paint(after);
  EXPECT_FALSE(near(at(gone, 350, 400), Rgb{255, 0, 0}));
}

TEST_P(Renderer, CanvasesComeBackWhenTheirRenderTargetsAreLost) {
  const int id = sdl_->create_canvas({100, 100});
  DrawList first;
  quad(first, "", 0, 0, 50, 50, {255, 0, 0});
  sdl_->draw_into_canvas(id, first);
  // Enough small dots to make the canvas save its pixels and start a new list of strokes.
  DrawList dots;
  for (int i = 0; i < 12000; ++i) quad(dots, "", 60 + (i % 30), 60 + (i / 400), 1, 1, {0, 255, 0});
  sdl_->draw_into_canvas(id, dots);
  DrawList last;
  quad(last, "", 50, 0, 50, 50, {0, 0, 255});
  sdl_->draw_into_canvas(id, last);

  sdl_->render_targets_lost(true);
  DrawList l;
  quad(l, "@canvas:" + std::to_string(id), 0, 0, 100, 100);
  const eng::Image img = paint(l);
  EXPECT_COLOR(img, 25, 25, (Rgb{255, 0, 0}));  // from before the save point
  EXPECT_COLOR(img, 75, 25, (Rgb{0, 0, 255}));  // drawn after it
  EXPECT_COLOR(img, 70, 70, (Rgb{0, 255, 0}));
  EXPECT_COLOR(img, 25, 75, (Rgb{0, 0, 0}));
}

TEST_P(Renderer, TallPicturesTurnedOrMirroredAreDrawnWhole) {
  // A full-screen background turned a little is what once made SDL's software renderer read
  // outside its buffers; mirrored and upright copies take another path.
  eng::Image tall{640, 1136, {}};
  tall.rgba.reserve(640u * 1136u * 4u);
  for (int y = 0; y < 1136; ++y)
    for (int x = 0; x < 640; ++x)
      tall.rgba.insert(tall.rgba.end(),
                       {std::uint8_t(x < 320 ? 200 : 0), 0, std::uint8_t(x < 320 ? 0 : 200), 255});
  ASSERT_TRUE(eng::save_png(tall, (dir_ / "tall.png").string()));

  struct Case {
    const char* what;
    float turn;       // degrees
    bool mirrored;    // left and right swapped
    float nudge;      // the top-right corner moved left, in units
    Rgb left, right;  // colours seen left and right of the centre
  };
  const Case cases[] = {
      {"upright", 0.0f, false, 0.0f, {200, 0, 0}, {0, 0, 200}},
      {"mirrored", 0.0f, true, 0.0f, {0, 0, 200}, {200, 0, 0}},
      {"turned", 7.0f, false, 0.0f, {200, 0, 0}, {0, 0, 200}},
      {"turned and mirrored", -4.0f, true, 0.0f, {0, 0, 200}, {200, 0, 0}},
      {"a quarter unit off upright", 0.0f, false, 0.25f, {200, 0, 0}, {0, 0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float a = eng::deg_to_rad(c.turn), cx = 320, cy = 568;
    auto at_corner = [&](float x, float y, float u, float v) {
      const float dx = x - cx, dy = y - cy;
      return DrawVertex{cx + dx * std::cos(a) + dy * std::sin(a), cy - dx * std::sin(a) + dy * std::cos(a), u,
                        v};
    };
    const float u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const DrawVertex v[4] = {at_corner(70, 107, u0, 1), at_corner(600, 107, u1, 1),
                             at_corner(600 - c.nudge, 1054, u1, 0), at_corner(70, 1054, u0, 0)};
    DrawList l;
    l.add_quad("tall.png", v);
    const eng::Image img = paint(l);
    EXPECT_COLOR(img, 250, 568, c.left);
    EXPECT_COLOR(img, 420, 568, c.right);
  }
  // A lone tall triangle, as particles or strokes may send.
  DrawList tri;
  tri.vertices = {{70, 1054, 0, 0}, {600, 107, 1, 1}, {70, 107, 0, 1}};
  DrawCmd cmd = Renderer::cmd(DrawCmd::Kind::Triangles);
  cmd.texture = "tall.png";
  cmd.count = 3;
  tri.add(cmd);
  const eng::Image img = paint(tri);
  EXPECT_COLOR(img, 120, 300, (Rgb{200, 0, 0}));
  EXPECT_COLOR(img, 450, 200, (Rgb{0, 0, 200}));
  EXPECT_COLOR(img, 500, 900, (Rgb{0, 0, 0}));
}

TEST_P(Renderer, TurnedPicturesKeepTheirCornersAndShape) {
  // A picture twice as wide as tall with a colour in each quarter: red top-left, green
  // top-right, blue bottom-left, yellow bottom-right (as it is drawn upright).
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, none{0, 0, 0};
  // Near one texel a unit, so smoothing blurs only the borders between the quarters.
  eng::Image corners{160, 80, {}};
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      const Rgb c = y < 40 ? (x < 80 ? red : green) : (x < 80 ? blue : yellow);
      corners.rgba.insert(corners.rgba.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
    }
  ASSERT_TRUE(eng::save_png(corners, (dir_ / "corners.png").string()));

  struct Case {
    float turn;     // degrees, clockwise on screen
    float w;        // width in units (the height is half of it)
    bool mirrored;  // left and right swapped before turning
  };
  // Quarter turns may be copied; other turns are triangles, cut into pieces when wide.
  const Case cases[] = {{0, 160, false},   {90, 160, false}, {180, 160, false}, {270, 160, false},
                        {-90, 160, false}, {45, 160, false}, {45, 400, false},  {90, 400, false},
                        {90, 160, true},   {270, 160, true}, {180, 160, true},  {89.99f, 160, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " degrees, " + std::to_string(c.w) + " wide" +
                 (c.mirrored ? ", mirrored" : ""));
    const float a = eng::deg_to_rad(c.turn), cs = std::cos(a), sn = std::sin(a), cx = 320, cy = 568;
    const float hw = c.w / 2, hh = c.w / 4;
    auto corner = [&](float lx, float ly, float u, float v) {
      return DrawVertex{cx + lx * cs + ly * sn, cy - lx * sn + ly * cs, u, v};
    };
    const float u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const DrawVertex v[4] = {corner(-hw, -hh, u0, 1), corner(hw, -hh, u1, 1), corner(hw, hh, u1, 0),
                             corner(-hw, hh, u0, 0)};
    DrawList l;
    l.add_quad("corners.png", v);
    const std::size_t turned_before = sdl_->turned_copies();
    const eng::Image img = paint(l);
    // In software a turn other than a quarter is drawn by the painter's own turned copy.
    const bool quarter = std::fmod(std::fabs(c.turn), 90.0f) == 0.0f;
    EXPECT_EQ(sdl_->turned_copies() - turned_before, GetParam() == Driver::Software && !quarter ? 1u : 0u);
    // Every point of a grid around the centre, taken back into the picture's own frame, must
    // show the quarter it falls in, or nothing outside the picture. Points near an edge or a
    // quarter's border are left out.
    int wrong = 0;
    const float reach = hw + 20;
    for (float y = cy - reach; y <= cy + reach; y += 10)
      for (float x = cx - reach; x <= cx + reach; x += 10) {
        const float dx = x + 0.5f - cx, dy = y - 0.5f - cy;  // the middle of the pixel read
        const float lx = dx * cs - dy * sn, ly = dx * sn + dy * cs;
        const float margin = 4;
        if (std::fabs(lx) < margin || std::fabs(ly) < margin || std::fabs(std::fabs(lx) - hw) < margin ||
            std::fabs(std::fabs(ly) - hh) < margin)
          continue;
        const bool inside = std::fabs(lx) < hw && std::fabs(ly) < hh;
        const bool left = (lx < 0) != c.mirrored;
        const Rgb want = !inside ? none : ly > 0 ? (left ? red : green) : (left ? blue : yellow);
        const Rgb got = at(img, x, y);
        if (!near(got, want) && ++wrong <= 5)
          ADD_FAILURE() << "at (" << x << "," << y << "): " << got.r << "," << got.g << "," << got.b
                        << " instead of " << want.r << "," << want.g << "," << want.b;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A scene of see-through full-screen layers, a clip, a mask, a label and a canvas under a sprite
// that moves every frame: the unchanging part is kept in a layer. Frame by frame the picture must
// be the one painting everything gives, while a layer low down changes (frame 4), the canvas's
// pixels change (6), render targets lose their pixels (8), and an opaque picture covers the
// screen (from 10).
TEST_P(Renderer, KeptLayersShowTheSamePicturesAsPaintingEverything) {
  auto frame = [](int k, int canvas) {
    DrawList l;
    quad(l, "half.png", 0, 0, 640, 1136, k < 4 ? Rgb{200, 100, 50} : Rgb{50, 100, 200});
    quad(l, "", 0, 0, 640, 1136, {255, 255, 0}, 90);
    quad(l, "", 0, 0, 640, 800, {0, 255, 255}, 90);
    quad(l, "half.png", 40, 200, 600, 936, {255, 0, 255}, 120);
    l.add([] {
      DrawCmd c = cmd(DrawCmd::Kind::ClipPush);
      c.clip = eng::Rect{100, 100, 200, 200};
      return c;
    }());
    quad(l, "green.png", 50, 50, 400, 400);
    l.add(cmd(DrawCmd::Kind::ClipPop));
    l.add(cmd(DrawCmd::Kind::MaskBegin));
    quad(l, "half.png", 300, 300, 300, 100);
    l.add([] {
      DrawCmd c = cmd(DrawCmd::Kind::MaskContent);
      c.alpha_threshold = 0.5f;
      return c;
    }());
    quad(l, "", 250, 250, 400, 200, {255, 0, 0});
    l.add(cmd(DrawCmd::Kind::MaskEnd));
    DrawCmd text = cmd(DrawCmd::Kind::Text);
    text.text = "Hello";
    text.style.size = 60;
    text.first = static_cast<std::uint32_t>(l.vertices.size());
    text.count = 6;
    const DrawVertex c[4] = {{100, 500, 0, 1}, {300, 500, 1, 1}, {300, 580, 1, 0}, {100, 580, 0, 0}};
    for (int i : {0, 1, 2, 0, 2, 3}) l.vertices.push_back(c[i]);
    l.add(text);
    quad(l, "@canvas:" + std::to_string(canvas), 100, 700, 300, 300);
    if (k >= 10) {
      quad(l, "green.png", -10, -10, 660, 1156);
      quad(l, "", 0, 0, 640, 1136, {0, 0, 255}, 100);
      quad(l, "half.png", 0, 0, 640, 1136, {255, 255, 255}, 100);
    }
    quad(l, "", 20.0f + 25.0f * k, 1000, 60, 60, {255, 255, 255});  // the moving sprite
    // A large picture with clear margins, moving and growing, upright and then on its side.
    const float x = 30.0f + 13.5f * k, y = 80.0f + 7.25f * k, w = 230.0f + 9.0f * k;
    DrawVertex r[4] = {{x, y, 0, 1}, {x + w, y, 1, 1}, {x + w, y + w, 1, 0}, {x, y + w, 0, 0}};
    if (k % 2 == 1) {
      // Turned a quarter: the picture's corners go round by one.
      r[0].u = 1, r[0].v = 1, r[1].u = 1, r[1].v = 0, r[2].u = 0, r[2].v = 0, r[3].u = 0, r[3].v = 1;
    }
    l.add_quad("ring.png", r);
    return l;
  };
  auto play = [&] {
    std::vector<eng::Image> shots;
    const int canvas = sdl_->create_canvas({100, 100});
    DrawList red;
    quad(red, "", 0, 0, 50, 100, {255, 0, 0});
    sdl_->draw_into_canvas(canvas, red);
    for (int k = 0; k < 14; ++k) {
      if (k == 6) {
        DrawList blue;
        quad(blue, "", 50, 0, 50, 100, {0, 0, 255});
        sdl_->draw_into_canvas(canvas, blue);
      }
      if (k == 8) sdl_->render_targets_lost(true);
      shots.push_back(paint(frame(k, canvas)));
    }
    sdl_->destroy_canvas(canvas);
    return shots;
  };
  const std::vector<eng::Image> kept = play();
  // The layer was made several times over (first frames, after each change) and mostly shown;
  // through OpenGL the kept frame, painted again only where it changed, mostly stands in for it.
  EXPECT_GE(sdl_->layer_builds(), 4u);
  EXPECT_GE(sdl_->layer_uses() + sdl_->frames_patched(), 10u);
  sdl_->set_fill_saving(false);
  const std::size_t uses = sdl_->layer_uses();
  const std::vector<eng::Image> whole = play();
  EXPECT_EQ(sdl_->layer_uses(), uses);
  expect_same_frames(kept, whole);
  // The changes show on the frame they happen.
  EXPECT_FALSE(near(at(kept[3], 600, 100), at(kept[4], 600, 100), 20));
  EXPECT_COLOR(kept[4], 150, 850, (Rgb{255, 0, 0}));
  EXPECT_FALSE(near(at(kept[5], 350, 850), Rgb{0, 0, 255}, 60));
  EXPECT_COLOR(kept[6], 350, 850, (Rgb{0, 0, 255}));
  EXPECT_COLOR(kept[8], 350, 850, (Rgb{0, 0, 255}));
  EXPECT_COLOR(kept[8], 150, 850, (Rgb{255, 0, 0}));
}

// A room where something low in the list keeps changing (a character breathing on the floor, a
// hint hand among the furniture): in the software renderer the still units around it are kept
// in a layer with a hole, and each frame paints only what changed and what lies over it. The
// character walks into a still sprite above it, a sprite appears, the character goes, a clip
// holds a still sprite: every frame is the one painting everything gives.
TEST_P(Renderer, ALayerWithAHoleShowsTheSamePicturesAsPaintingEverything) {
  auto frame = [](int k) {
    DrawList l;
    quad(l, "half.png", 0, 0, 640, 1136, {200, 100, 50});
    quad(l, "", 0, 0, 640, 1136, {255, 255, 0}, 90);
    quad(l, "half.png", 0, 0, 640, 1136, {255, 0, 255}, 120);
    // The character, walking right and changing colour, until frame 10.
    if (k < 10) quad(l, "green.png", 40.0f + 30.0f * k, 300, 120, 160, {255, 255, 255}, k % 2 ? 255 : 200);
    // A table over where it starts, and a vase it walks into on frame 6 or so.
    quad(l, "", 20, 280, 200, 60, {120, 60, 20});
    quad(l, "half.png", 330, 320, 60, 80, {20, 60, 200}, 230);
    l.add([] {
      DrawCmd c = cmd(DrawCmd::Kind::ClipPush);
      c.clip = eng::Rect{400, 700, 200, 200};
      return c;
    }());
    quad(l, "green.png", 380, 680, 300, 300, {255, 255, 255}, 160);
    l.add(cmd(DrawCmd::Kind::ClipPop));
    if (k >= 4) quad(l, "", 100, 900, 80, 80, {255, 255, 255}, 180);  // a sprite that comes
    quad(l, "half.png", 0, 1000, 640, 136, {0, 0, 255}, 200);         // a still band on top
    return l;
  };
  auto play = [&] {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 14; ++k) shots.push_back(paint(frame(k)));
    return shots;
  };
  const std::vector<eng::Image> kept = play();
  if (GetParam() == Driver::Software) {
    EXPECT_GE(sdl_->cut_uses(), 8u);
    EXPECT_LE(sdl_->cut_builds(), 4u);
  }
  sdl_->set_fill_saving(false);
  const std::size_t uses = sdl_->cut_uses();
  const std::vector<eng::Image> whole = play();
  EXPECT_EQ(sdl_->cut_uses(), uses);
  expect_same_frames(kept, whole);
  // The character shows over the floor, under the table and the vase.
  EXPECT_COLOR(kept[1], 100, 420, (Rgb{0, 200, 0}));
  EXPECT_FALSE(near(at(kept[1], 100, 310), Rgb{0, 200, 0}, 60));
  EXPECT_FALSE(near(at(kept[6], 360, 360), Rgb{0, 200, 0}, 60));
  EXPECT_FALSE(near(at(kept[3], 100, 420), Rgb{0, 200, 0}, 60));
}

// A character that breathes low in a room, under a basin and a floor that do not reach it, keeps
// the software renderer on its layer with a hole; when the scene fades out (a veil darkening it
// over frames 6-11) the layer stays, and the veil is one more loose unit on top: the fade's frames
// cost what the scene's own do, not a whole room painted again each frame. Frame by frame the
// pictures are those of painting everything.
TEST_P(Renderer, ALayerWithAHoleStaysThroughAFade) {
  auto frame = [](int k) {
    DrawList l;
    quad(l, "half.png", 0, 0, 640, 1136, {200, 100, 50});
    quad(l, "", 0, 0, 640, 1136, {255, 255, 0}, 90);
    // The character, a little bigger every other frame.
    const float grow = k % 2 ? 4.0f : 0.0f;
    quad(l, "green.png", 200 - grow, 200 - grow, 160 + 2 * grow, 200 + 2 * grow);
    // The basin and the floor, over the room but not over the character.
    quad(l, "half.png", 0, 600, 640, 536, {20, 60, 200}, 230);
    quad(l, "", 0, 700, 640, 436, {255, 0, 255}, 120);
    if (k >= 6) l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(40 * (k - 5)));
    return l;
  };
  auto play = [&](std::vector<std::size_t>* uses, std::vector<std::size_t>* builds) {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 12; ++k) {
      shots.push_back(paint(frame(k)));
      if (uses) uses->push_back(sdl_->cut_uses());
      if (builds) builds->push_back(sdl_->cut_builds());
    }
    return shots;
  };
  std::vector<std::size_t> uses, builds;
  const std::vector<eng::Image> kept = play(&uses, &builds);
  if (GetParam() == Driver::Software) {
    for (int k = 6; k < 12; ++k)
      EXPECT_GT(uses[k], uses[k - 1]) << "frame " << k << " left the layer with a hole";
    EXPECT_EQ(builds[11], builds[5]) << "the fade painted the room into a new layer";
  }
  sdl_->set_fill_saving(false);
  const std::vector<eng::Image> whole = play(nullptr, nullptr);
  expect_same_frames(kept, whole, 2);
  // Darker at the end of the fade than before it, the character's green included.
  EXPECT_LT(at(kept[11], 280, 300).g, at(kept[4], 280, 300).g - 100);
}

// A big picture that shows only a small block (a bench in a tall frame of clear pixels) is held
// through a GPU without its clear margins. Drawn whole, in part, turned, with corners of several
// colours and as several quads in one command, it looks the same as a picture that is held
// whole: the same art with two all-but-clear black corners.
TEST_P(Renderer, PicturesHeldWithoutTheirClearMarginsLookTheSame) {
  for (const bool corners : {false, true}) {
    eng::Image pic{200, 200, {}};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool block = x >= 120 && x < 160 && y >= 30 && y < 60;
        const bool corner = corners && ((x == 0 && y == 0) || (x == 199 && y == 199));
        // The block: red on its left, blue on its right, its lowest rows half see-through.
        const std::uint8_t a = block ? (y >= 54 ? 128 : 255) : corner ? 1 : 0;
        pic.rgba.insert(pic.rgba.end(), {std::uint8_t(block && x < 140 ? 255 : 0), 0,
                                         std::uint8_t(block && x >= 140 ? 255 : 0), a});
      }
    ASSERT_TRUE(eng::save_png(pic, (dir_ / (corners ? "whole.png" : "margins.png")).string()));
  }
  auto frame = [](const std::string& pic) {
    DrawList l;
    // Quads of the same picture in a row share a command: a clear one in between parts them.
    auto part = [&l] { quad(l, "", 0, 0, 1, 1, {0, 0, 0}, 0); };
    quad(l, "", 0, 0, 640, 1136, {60, 60, 60});
    // Whole, twice its size: the block at x 240..320, y (from the bottom) 280..340.
    quad(l, pic, 0, 0, 400, 400);
    part();
    // In one command, as sparkles are: its right half only, from the middle of the block on;
    // turned an eighth about its middle; twice more, small.
    const DrawVertex half[4] = {{400, 0, 0.5f, 1}, {500, 0, 1, 1}, {500, 200, 1, 0}, {400, 200, 0.5f, 0}};
    l.add_quad(pic, half);
    const float c = 0.70710678f * 150.0f;
    const DrawVertex turned[4] = {
        {320, 700 - c, 0, 1}, {320 + c, 700, 1, 1}, {320, 700 + c, 1, 0}, {320 - c, 700, 0, 0}};
    l.add_quad(pic, turned);
    quad(l, pic, 350, 800, 120, 120);
    quad(l, pic, 470, 800, 160, 160);
    part();
    // Corners of four colours.
    const DrawVertex tinted[4] = {{0, 800, 0, 1, 255, 255, 255, 255},
                                  {300, 800, 1, 1, 255, 255, 0, 255},
                                  {300, 1100, 1, 0, 0, 255, 255, 255},
                                  {0, 1100, 0, 0, 255, 0, 255, 200}};
    l.add_quad(pic, tinted);
    // Added to what is beneath.
    quad(l, pic, 350, 400, 280, 280, {255, 255, 255}, 255, true);
    return l;
  };
  const eng::Image cut = paint(frame("margins.png"));
  const std::size_t held = sdl_->picture_bytes();
  const eng::Image whole = paint(frame("whole.png"));
  // Through OpenGL the cut picture is its block and one clear pixel all round: 42 x 32.
  EXPECT_EQ(held, GetParam() == Driver::OpenGL ? 42u * 32u * 4u : 200u * 200u * 4u);
  // Through OpenGL a blend may round by one; the quad with corners of four colours is cut where
  // the held part ends, and the colours of the cut's corners are rounded to whole steps: two.
  const eng::ImageDiff d = eng::compare_images(cut, whole, 2);
  ASSERT_TRUE(d.same_size);
  EXPECT_EQ(d.bad_pixels, 0u) << "largest difference " << d.max_channel;
  EXPECT_COLOR(cut, 260, 320, (Rgb{255, 0, 0}));
  EXPECT_COLOR(cut, 300, 320, (Rgb{0, 0, 255}));
  EXPECT_COLOR(cut, 100, 100, (Rgb{60, 60, 60}));
  // The right half, at its size: red, blue, then the clear margin.
  EXPECT_COLOR(cut, 430, 160, (Rgb{255, 0, 0}));
  EXPECT_COLOR(cut, 450, 160, (Rgb{0, 0, 255}));
  EXPECT_COLOR(cut, 470, 160, (Rgb{60, 60, 60}));
}

// A fade from one room to the next: the first frame after its midpoint shows a new room under
// the fade's dark quad. That room goes into the kept layer on that very frame, so the frames
// after it copy the room instead of painting it all again; the pictures stay those of painting
// everything.
TEST_P(Renderer, ARoomComingInGoesIntoTheKeptLayerOnItsFirstFrame) {
  auto frame = [](int k) {
    DrawList l;
    const bool next = k >= 3;
    quad(l, "", 0, 0, 640, 1136, next ? Rgb{0, 0, 255} : Rgb{255, 0, 0});
    quad(l, "half.png", 0, 0, 640, 1136);
    quad(l, "", 100, 100, 440, 900, next ? Rgb{255, 255, 0} : Rgb{0, 255, 0}, 200);
    // The fade's quad, lighter each frame after the midpoint (frame 3).
    quad(l, "", 0, 0, 640, 1136, {0, 0, 0}, static_cast<std::uint8_t>(next ? 250 - 60 * (k - 3) : 40 * k));
    return l;
  };
  auto play = [&](std::vector<std::size_t>* builds) {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 6; ++k) {
      shots.push_back(paint(frame(k)));
      if (builds) builds->push_back(sdl_->layer_builds());
    }
    return shots;
  };
  std::vector<std::size_t> builds;
  const std::vector<eng::Image> kept = play(&builds);
  // One layer for the first room (made on its second frame), one for the next on its first.
  // (Through OpenGL a screenshot paints the frame once more, offscreen, which the layer takes for
  // a frame that stayed the same: there only the pictures are compared.)
  if (GetParam() == Driver::Software) {
    EXPECT_EQ(builds[3] - builds[2], 1u);
    EXPECT_EQ(builds[5], builds[3]) << "the room coming in was painted again into a layer";
  }
  sdl_->set_fill_saving(false);
  const std::vector<eng::Image> whole = play(nullptr);
  expect_same_frames(kept, whole);
}

// A fade from one room to the next, the next room handed on while the first still shows: it is
// painted ahead, a slice a frame, and on the midpoint it becomes the kept layer, so that frame
// only copies it. The room coming in may live meanwhile: a sprite in its bottom layers that
// moves once is painted ahead, with what is above it, once it stands still; one that keeps moving
// leaves only what is beneath it painted ahead. What was painted ahead is not thrown away and
// painted again. Frame by frame the pictures stay those of painting everything.
TEST_P(Renderer, ARoomPaintedAheadDuringAFadeBecomesTheKeptLayerAtItsMidpoint) {
  const struct {
    const char* what;
    int moves_until;   // the sprite moves on each frame before this one
    bool taken_whole;  // the midpoint frame copies the whole room from what was painted ahead
  } cases[] = {
      {"a still room", 0, true},
      {"a sprite that moves once", 1, true},
      {"a sprite that keeps moving", 99, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The room coming in: nearly four screens of pixels, more than one frame paints ahead.
    auto next_room = [&c](DrawList& l, int k) {
      quad(l, "", 0, 0, 640, 1136, {0, 0, 255});
      // The sprite, above the quad that would hide it.
      quad(l, "green.png", 340.0f + 20.0f * std::min(k, c.moves_until), 1010, 100, 100);
      quad(l, "half.png", 0, 0, 640, 1136, {255, 255, 0});
      quad(l, "", 100, 100, 440, 900, {255, 255, 0}, 200);
      quad(l, "half.png", 0, 0, 640, 1136, {255, 0, 255}, 120);
      quad(l, "green.png", 200, 500, 300, 300, {255, 255, 255}, 150);
    };
    // Frames 0-5 show the first room under a darkening veil, frames 6-9 the next under one that
    // lifts (the midpoint is frame 6).
    auto frame = [&](int k, DrawList& coming) {
      DrawList l;
      coming.clear();
      if (k < 6) {
        quad(l, "", 0, 0, 640, 1136, {255, 0, 0});
        quad(l, "half.png", 0, 0, 640, 1136);
        quad(l, "green.png", 100, 100, 440, 900, {255, 255, 255}, 200);
        l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(40 * k));
        next_room(coming, k);
      } else {
        next_room(l, k);
        l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(255 - 60 * (k - 6)));
      }
      return l;
    };
    struct Counts {
      std::size_t builds, slices, restarts, taken;
    };
    auto counts = [&] {
      return Counts{sdl_->layer_builds(), sdl_->ahead_slices(), sdl_->ahead_restarts(), sdl_->ahead_taken()};
    };
    auto play = [&](std::vector<Counts>* seen) {
      std::vector<eng::Image> shots;
      for (int k = 0; k < 10; ++k) {
        DrawList coming;
        const DrawList l = frame(k, coming);
        if (coming.cmds.empty()) {
          sdl_->present(l);
        } else {
          sdl_->present_with_coming(l, coming, 0);
        }
        if (seen) seen->push_back(counts());
        const std::string file = (dir_ / "frame.png").string();
        EXPECT_TRUE(sdl_->screenshot(file));
        auto img = eng::load_png(file);
        shots.push_back(img ? *img : eng::Image{});
      }
      return shots;
    };
    sdl_->set_fill_saving(true);
    const Counts start = counts();
    std::vector<Counts> seen;
    const std::vector<eng::Image> kept = play(&seen);
    // The room was painted ahead over more than one frame (what a moving sprite leaves, in one),
    // and taken at the midpoint.
    EXPECT_GE(seen[5].slices - start.slices, c.taken_whole ? 2u : 1u);
    EXPECT_EQ(seen[5].taken, start.taken);
    EXPECT_EQ(seen[6].taken - seen[5].taken, 1u);
    // (Through OpenGL a screenshot paints the frame once more, offscreen, which the layer takes
    // for a frame that stayed the same, and which looks at the scene coming for a second time in
    // the same frame: there the layer's builds, what it takes after the midpoint and what was
    // painted ahead again are not counted.)
    if (GetParam() == Driver::Software) {
      EXPECT_EQ(seen[9].restarts, start.restarts) << "what was painted ahead was painted again";
    }
    if (GetParam() == Driver::Software && c.taken_whole) {
      EXPECT_EQ(seen[9].taken, seen[6].taken);
      EXPECT_EQ(seen[6].builds, seen[5].builds) << "the midpoint frame painted the room into the layer";
      EXPECT_EQ(seen[9].builds, seen[5].builds) << "the room was painted into the layer after its midpoint";
    }
    sdl_->set_fill_saving(false);
    const std::vector<eng::Image> whole = play(nullptr);
    expect_same_frames(kept, whole, 2);
    // The sprite shows where it stood last, on the blue of the room coming in.
    const float sprite_x = 340.0f + 20.0f * std::min(9, c.moves_until) + 50.0f;
    EXPECT_FALSE(near(at(kept[9], sprite_x, 1060), at(kept[9], sprite_x, 1125), 20));
  }
}

// Told how many frames are left before the scene coming in shows, the painter spreads what is
// left of it over them instead of painting it in the first few; it is still all painted ahead
// by the midpoint, and the pictures are those of painting everything.
TEST_P(Renderer, AComingSceneIsPaintedAheadSpreadOverTheFramesLeftBeforeItShows) {
  // Sixteen see-through bands of a quarter screen each, a picture and a plain colour in turn (so
  // that each is a command of its own): four screens of pixels in small pieces.
  auto room = [](DrawList& l) {
    quad(l, "", 0, 0, 640, 1136, {0, 0, 255});
    for (int i = 0; i < 16; ++i)
      quad(l, i % 2 ? "" : "half.png", 0, static_cast<float>((i % 4) * 284), 640, 284,
           {static_cast<std::uint8_t>(40 + 12 * i), 200, 90}, i % 2 ? 150 : 255);
  };
  // Frames 0-11 fade the first room out, the midpoint is frame 12 (as a fade of 0.8 s at 30 Hz).
  auto frame = [&](int k, DrawList& coming) {
    DrawList l;
    coming.clear();
    if (k < 12) {
      quad(l, "", 0, 0, 640, 1136, {255, 0, 0});
      quad(l, "green.png", 100, 100, 440, 900, {255, 255, 255}, 200);
      l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(20 * k));
      room(coming);
    } else {
      room(l);
      l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(255 - 60 * (k - 12)));
    }
    return l;
  };
  struct Seen {
    std::size_t last_slice = 0;  // the last frame that painted a slice ahead
    std::size_t slices = 0, taken = 0;
  };
  auto play = [&](bool frames_known, std::vector<eng::Image>* shots) {
    Seen seen;
    const std::size_t slices = sdl_->ahead_slices(), taken = sdl_->ahead_taken();
    for (int k = 0; k < 15; ++k) {
      DrawList coming;
      const DrawList l = frame(k, coming);
      const std::size_t before = sdl_->ahead_slices();
      if (coming.cmds.empty()) {
        sdl_->present(l);
      } else {
        sdl_->present_with_coming(l, coming, frames_known ? 12 - k : 0);
      }
      // (After the midpoint the kept layer's base is painted ahead too; not counted.)
      if (k < 12 && sdl_->ahead_slices() > before) seen.last_slice = static_cast<std::size_t>(k);
      if (k == 11) seen.slices = sdl_->ahead_slices() - slices;
      if (k == 12) seen.taken = sdl_->ahead_taken() - taken;
      if (shots) {
        const std::string file = (dir_ / "frame.png").string();
        EXPECT_TRUE(sdl_->screenshot(file));
        auto img = eng::load_png(file);
        shots->push_back(img ? *img : eng::Image{});
      }
    }
    return seen;
  };
  sdl_->set_fill_saving(true);
  const Seen up_front = play(false, nullptr), spread = play(true, nullptr);
  // Not known: a slice of a screen and a half a frame, done in the first few frames.
  EXPECT_LE(up_front.last_slice, 4u);
  // Known: painted over more of the frames left, in more and smaller slices, and done before
  // the midpoint all the same: the frame that shows it takes it.
  EXPECT_GE(spread.last_slice, 6u);
  EXPECT_LT(spread.last_slice, 12u);
  EXPECT_GT(spread.slices, up_front.slices);
  EXPECT_EQ(up_front.taken, 1u);
  EXPECT_EQ(spread.taken, 1u);

  std::vector<eng::Image> kept, whole;
  play(true, &kept);
  sdl_->set_fill_saving(false);
  play(true, &whole);
  expect_same_frames(kept, whole, 2);
}

// A scene that comes at once (a level's first, after the loading screen), the frame before it
// staying up meanwhile: it is painted ahead a slice a frame until all of it is (in software all
// that lies beneath a sprite that keeps moving), or up to a picture nobody read ahead, and the
// frame that shows it takes that as its kept layer (through a GPU as its kept frame, painting
// again only where the scene changed). The pictures are those of painting everything.
TEST_P(Renderer, ASceneHeldBackIsPaintedAheadUntilTheFrameShowingItCanTakeIt) {
  const struct {
    const char* what;
    bool moving, read_before;
  } cases[] = {
      {"a still room", false, true},
      {"a sprite that keeps moving", true, true},
      {"a picture nobody read yet", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool moving = c.moving;
    // Nearly four screens of pixels.
    auto room = [moving](int k) {
      DrawList l;
      quad(l, "", 0, 0, 640, 1136, {0, 0, 255});
      quad(l, "green.png", 340.0f + (moving ? 7.0f * k : 0.0f), 1010, 100, 100);
      quad(l, "half.png", 0, 0, 640, 1136, {255, 255, 0});
      quad(l, "", 100, 100, 440, 900, {255, 255, 0}, 200);
      quad(l, "half.png", 0, 0, 640, 1136, {255, 0, 255}, 120);
      quad(l, "green.png", 200, 500, 300, 300, {255, 255, 255}, 150);
      return l;
    };
    // (Its pictures held already, as those of a scene read before it shows, or not.)
    DrawList before;
    quad(before, "", 0, 0, 640, 1136, {255, 0, 0});
    quad(before, "half.png", 0, 0, 640, 1136);
    if (c.read_before) quad(before, "green.png", 10, 10, 50, 50);
    struct Run {
      int held = 0;
      std::size_t taken = 0, builds = 0, patched = 0;
      std::vector<eng::Image> shots;
    };
    auto play = [&] {
      Run r;
      sdl_->present(before);
      int k = 1;
      for (; k < 30 && sdl_->painting_ahead(); ++k, ++r.held) sdl_->present_holding(before, room(k));
      const std::size_t taken = sdl_->ahead_taken(), builds = sdl_->layer_builds(),
                        patched = sdl_->frames_patched();
      sdl_->present(room(30));
      r.taken = sdl_->ahead_taken() - taken;
      r.builds = sdl_->layer_builds() - builds;
      r.patched = sdl_->frames_patched() - patched;
      const std::string file = (dir_ / "frame.png").string();
      EXPECT_TRUE(sdl_->screenshot(file));
      auto img = eng::load_png(file);
      r.shots.push_back(img ? *img : eng::Image{});
      for (int shown = 1; shown < 3; ++shown) r.shots.push_back(paint(room(30 + shown)));
      return r;
    };
    sdl_->set_fill_saving(true);
    const Run kept = play();
    // A slice a frame, more than one where there is more to paint, and the hold ends when
    // nothing more can be painted.
    EXPECT_GE(kept.held, c.read_before ? 2 : 1);
    EXPECT_LT(kept.held, 29);
    EXPECT_EQ(kept.taken, 1u);
    // (Through OpenGL the screenshot paints the frame again, offscreen: builds are not counted.)
    if (GetParam() == Driver::Software && !moving && c.read_before) {
      EXPECT_EQ(kept.builds, 0u) << "the frame showing the scene painted it into a layer";
    }
    // Through a GPU the scene is painted ahead whole, a moving sprite too, and the frame that
    // shows it paints only where it differs from what was painted.
    if (GetParam() == Driver::OpenGL && c.read_before) {
      EXPECT_EQ(kept.patched, 1u) << "the frame showing the scene painted it all";
    }
    sdl_->set_fill_saving(false);
    const Run whole = play();
    EXPECT_EQ(whole.held, 0) << "with nothing painted ahead, nothing is held for it";
    expect_same_frames(kept.shots, whole.shots);
    sdl_->set_fill_saving(true);
  }
}

// A room with a few small things over it, all of it in the kept layer; then a hint hand comes
// between the room and those things (frame 6), and goes again (frame 9). The layer no longer
// holds the frame, but its base (the room) was painted ahead meanwhile: it becomes the layer,
// and the frame the hand comes on paints only the small things, not the room again. The
// pictures stay those of painting everything.
TEST_P(Renderer, AHandComingOverTheRoomKeepsTheRoomFromTheLayersBase) {
  auto frame = [](int k) {
    DrawList l;
    quad(l, "", 0, 0, 640, 1136, {0, 0, 255});
    quad(l, "half.png", 0, 0, 640, 1136, {255, 255, 0});
    quad(l, "half.png", 0, 0, 640, 1136, {255, 0, 255}, 120);
    if (k >= 6 && k < 9) quad(l, "", 300, 500, 80, 120, {255, 255, 255});  // the hand
    quad(l, "green.png", 100, 100, 100, 100);
    quad(l, "", 400, 900, 120, 120, {255, 0, 0});
    quad(l, "green.png", 250, 1000, 60, 60, {255, 255, 255}, 200);
    return l;
  };
  std::vector<std::size_t> slices;
  auto play = [&](std::vector<std::size_t>* builds, std::vector<std::size_t>* taken) {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 12; ++k) {
      shots.push_back(paint(frame(k)));
      if (builds) builds->push_back(sdl_->layer_builds());
      if (taken) taken->push_back(sdl_->ahead_taken());
      if (builds) slices.push_back(sdl_->ahead_slices());
    }
    return shots;
  };
  std::vector<std::size_t> builds, taken;
  const std::vector<eng::Image> kept = play(&builds, &taken);
  // A frame that paints the layer has done its dear work: it paints nothing ahead as well.
  for (std::size_t k = 1; k < builds.size(); ++k) {
    if (builds[k] != builds[k - 1]) {
      EXPECT_EQ(slices[k], slices[k - 1]) << "frame " << k;
    }
  }
  // Through OpenGL so small a change is painted only where it is (see above): there only the
  // pictures are compared.
  if (GetParam() == Driver::Software) {
    EXPECT_EQ(taken[6] - taken[5], 1u) << "the room did not come from the layer's base";
    EXPECT_EQ(builds[6], builds[5]) << "the room was painted into a new layer";
    EXPECT_EQ(builds[11], builds[5]) << "the hand going painted the room again";
  }
  sdl_->set_fill_saving(false);
  const std::vector<eng::Image> whole = play(nullptr, nullptr);
  expect_same_frames(kept, whole);
  EXPECT_COLOR(kept[7], 340, 560, (Rgb{255, 255, 255}));
  EXPECT_FALSE(near(at(kept[9], 340, 560), Rgb{255, 255, 255}, 60));
}

// A still room with a small sprite moving over it: through OpenGL only the rectangles around
// what changed are painted again into the kept frame. Frame by frame the picture must be the one
// painting everything gives while the sprite moves (it must leave no trail), one of several
// bubbles drawn together moves, a quad changes
// colour under a still half see-through sprite (frame 3), a label changes (5), a sprite appears
// (6) and goes (8), and a clip moves over a still picture (9).
TEST_P(Renderer, RepaintingOnlyWhatChangedShowsTheSamePicturesAsPaintingEverything) {
  auto frame = [](int k) {
    DrawList l;
    quad(l, "green.png", 0, 0, 640, 1136);
    quad(l, "", 0, 600, 640, 536, {255, 255, 0}, 90);
    quad(l, "", 400, 100, 100, 100, k < 3 ? Rgb{255, 0, 0} : Rgb{0, 0, 255});
    quad(l, "half.png", 400, 100, 100, 100);  // still, over the quad that changes
    l.add([k] {
      DrawCmd c = cmd(DrawCmd::Kind::ClipPush);
      c.clip = k < 9 ? eng::Rect{100, 300, 100, 100} : eng::Rect{150, 300, 100, 100};
      return c;
    }());
    quad(l, "", 50, 250, 300, 200, {255, 0, 255});
    l.add(cmd(DrawCmd::Kind::ClipPop));
    DrawCmd text = cmd(DrawCmd::Kind::Text);
    text.text = k < 5 ? "Hello" : "World";
    text.style.size = 60;
    text.first = static_cast<std::uint32_t>(l.vertices.size());
    text.count = 6;
    const DrawVertex c[4] = {{100, 500, 0, 1}, {300, 500, 1, 1}, {300, 580, 1, 0}, {100, 580, 0, 0}};
    for (int i : {0, 1, 2, 0, 2, 3}) l.vertices.push_back(c[i]);
    l.add(text);
    // Three bubbles of one picture in one command: the middle one rises.
    quad(l, "green.png", 100, 700, 40, 40);
    quad(l, "green.png", 300 + 20.0f * k, 700, 40, 40);
    quad(l, "green.png", 560, 700, 40, 40);
    if (k >= 6 && k < 8) quad(l, "", 500, 800, 80, 80, {0, 0, 0});
    quad(l, "", 20.0f + 25.0f * k, 1000, 60, 60, {255, 255, 255});  // the moving sprite
    return l;
  };
  auto play = [&] {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 12; ++k) shots.push_back(paint(frame(k)));
    return shots;
  };
  const std::size_t patched = sdl_->frames_patched();
  const std::vector<eng::Image> kept = play();
  if (GetParam() == Driver::OpenGL) {
    // Every frame after the first is painted only where it changed.
    EXPECT_GE(sdl_->frames_patched(), patched + 11);
  } else {
    EXPECT_EQ(sdl_->frames_patched(), patched) << "the software renderer paints frames whole";
  }
  sdl_->set_fill_saving(false);
  const std::size_t before = sdl_->frames_patched();
  const std::vector<eng::Image> whole = play();
  EXPECT_EQ(sdl_->frames_patched(), before);
  expect_same_frames(kept, whole);
  // The sprite is where it moved to, and where it was the room shows again.
  EXPECT_COLOR(kept[4], 130, 1030, (Rgb{255, 255, 255}));
  EXPECT_COLOR(kept[5], 130, 1030, (Rgb{90, 219, 0}));
  EXPECT_COLOR(kept[5], 160, 1030, (Rgb{255, 255, 255}));
  // The quad under the faint half of the still sprite: red, then blue.
  EXPECT_COLOR(kept[2], 490, 150, (Rgb{255, 100, 100}));
  EXPECT_COLOR(kept[3], 490, 150, (Rgb{100, 100, 255}));
  // The bubble that rose among still ones leaves no trail; the still ones stay.
  EXPECT_COLOR(kept[5], 405, 720, (Rgb{0, 200, 0}));
  EXPECT_COLOR(kept[6], 405, 720, (Rgb{90, 219, 0}));
  EXPECT_COLOR(kept[6], 120, 720, (Rgb{0, 200, 0}));
  EXPECT_COLOR(kept[6], 580, 720, (Rgb{0, 200, 0}));
  // A sprite that came and went.
  EXPECT_COLOR(kept[7], 540, 840, (Rgb{0, 0, 0}));
  EXPECT_COLOR(kept[8], 540, 840, (Rgb{90, 219, 0}));
  // The clip moved right: its left part shows the room again.
  EXPECT_COLOR(kept[8], 120, 350, (Rgb{255, 0, 255}));
  EXPECT_COLOR(kept[9], 120, 350, (Rgb{0, 200, 0}));
  EXPECT_COLOR(kept[9], 220, 350, (Rgb{255, 0, 255}));
}

// A fade through black from one room to the next, a sprite moving in each and, the second time,
// a sparkle of added light: through OpenGL the veil on top of all is left out of what is kept,
// so the fade's frames are painted again only where the sprite moved, and darkened as they are
// copied out. The veil darkens from frame 2 to black at the midpoint (frame 7), the next room
// shows from frame 8 under a lightening veil. Frame by frame the pictures are those of painting
// everything.
TEST_P(Renderer, AFadeIsPaintedAgainOnlyWhereTheSceneBeneathChanged) {
  auto frame = [](int k, bool sparkle) {
    DrawList l;
    const bool second = k >= 8;
    quad(l, "green.png", 0, 0, 640, 1136, second ? Rgb{255, 200, 200} : Rgb{255, 255, 255});
    quad(l, "half.png", 40, 200, 600, 736, second ? Rgb{0, 0, 255} : Rgb{255, 0, 255}, 120);
    quad(l, "", 20.0f + 25.0f * k, 1000, 60, 60, {255, 255, 255});  // the moving sprite
    if (sparkle) quad(l, "", 400, 100, 100, 100, {250, 250, 250}, 255, true);
    if (k >= 2 && k < 8)
      l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(k == 7 ? 255 : 45 * (k - 1)));
    if (k >= 8) l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(255 - 60 * (k - 7)));
    return l;
  };
  for (const bool sparkle : {false, true}) {
    SCOPED_TRACE(sparkle ? "added light" : "no added light");
    sdl_->set_fill_saving(true);
    std::vector<eng::Image> kept;
    std::vector<std::size_t> patched;
    for (int k = 0; k < 12; ++k) {
      kept.push_back(paint(frame(k, sparkle)));
      patched.push_back(sdl_->frames_patched());
    }
    if (GetParam() == Driver::OpenGL) {
      // Darkening: the old room's frames; lightening: the next room's, from its second frame on
      // (its first is the whole room, and the one after it paints the frame kept from then on).
      for (int k : {2, 3, 4, 5, 6, 7, 10, 11})
        EXPECT_GT(patched[k], patched[k - 1]) << "frame " << k << " was painted whole";
    }
    sdl_->set_fill_saving(false);
    std::vector<eng::Image> whole;
    for (int k = 0; k < 12; ++k) whole.push_back(paint(frame(k, sparkle)));
    expect_same_frames(kept, whole, 2);
    // Green 200 under a veil of alpha 90 is about 129, black at the midpoint; the white sprite
    // is darkened as well, and where it moved from the room shows again (alpha 135: 94).
    EXPECT_COLOR(kept[3], 620, 1100, (Rgb{0, 129, 0}));
    EXPECT_COLOR(kept[7], 620, 1100, (Rgb{0, 0, 0}));
    EXPECT_COLOR(kept[3], 100, 1030, (Rgb{165, 165, 165}));
    EXPECT_COLOR(kept[4], 100, 1030, (Rgb{0, 94, 0}));
  }
}

// Through OpenGL on a screen that keeps its pixels from one frame to the next (the offscreen
// driver's), a frame is copied onto it only where it changed, once three frames found it kept.
// What the screen shows must be, frame by frame, what painting everything shows: a sprite moving
// over a still room, a fade through black (copied whole, frame by frame) and the room after it.
// On a screen that hands each frame something else (filled with magenta here after each frame),
// the check finds it out and every frame is copied whole, as before.
TEST_P(Renderer, OntoAScreenThatKeepsItsPixelsOnlyWhatChangedIsCopiedAndTheScreenShowsTheSameFrames) {
  if (GetParam() == Driver::Software) GTEST_SKIP() << "the software renderer paints its frames whole";
  auto frame = [](int k) {
    DrawList l;
    quad(l, "green.png", 0, 0, 640, 1136);
    quad(l, "half.png", 40, 200, 600, 736, {255, 0, 255}, 120);
    quad(l, "", 20.0f + 20.0f * k, 1000, 60, 60, {255, 255, 255});  // the moving sprite
    if (k >= 10 && k < 14) l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(60 * (k - 9)));
    return l;
  };
  auto shown = [&] {
    auto px = sdl_->screen_pixels();
    EXPECT_TRUE(px);
    eng::Image img;
    if (px) img = {px->w, px->h, px->rgba};
    return img;
  };
  for (const bool forgets : {false, true}) {
    SCOPED_TRACE(forgets ? "a screen that forgets" : "a screen that keeps its pixels");
    sdl_->set_fill_saving(true);
    const std::size_t before = sdl_->screens_patched();
    std::vector<eng::Image> kept;
    for (int k = 0; k < 20; ++k) {
      sdl_->present(frame(k));
      kept.push_back(shown());
      if (forgets) sdl_->forget_screen();
    }
    if (forgets) {
      EXPECT_FALSE(sdl_->screen_keeps_pixels());
      EXPECT_EQ(sdl_->screens_patched(), before);
    } else {
      ASSERT_TRUE(sdl_->screen_keeps_pixels()) << "the offscreen driver's screen keeps its pixels";
      // Frames 4 to 9 and 15 to 19 (the first after the fade is copied whole).
      EXPECT_GE(sdl_->screens_patched(), before + 11);
    }
    sdl_->set_fill_saving(false);
    std::vector<eng::Image> whole;
    for (int k = 0; k < 20; ++k) {
      sdl_->present(frame(k));
      whole.push_back(shown());
    }
    expect_same_frames(kept, whole, 2);
    // Where the sprite is, it shows; where it was two frames before, the room shows again.
    EXPECT_COLOR(kept[8], 200, 1030, (Rgb{255, 255, 255}));
    EXPECT_COLOR(kept[9], 170, 1030, (Rgb{0, 200, 0}));
    EXPECT_COLOR(kept[19], 420, 1030, (Rgb{255, 255, 255}));
  }
}

// A fade through black: the veil over the scene may be drawn as the scene's colours darkened
// instead of a blended black quad (through OpenGL). Either way the frame looks the same, whether
// the scene comes from the kept layer or is painted whole, and with added light beneath (which
// saturates) the quad is blended as it is.
TEST_P(Renderer, AVeilDarkensTheSceneAsABlendedBlackQuadWould) {
  auto scene = [](DrawList& l, bool sparkle) {
    quad(l, "green.png", 0, 0, 640, 1136);
    quad(l, "", 0, 0, 640, 600, {255, 255, 0}, 90);
    quad(l, "half.png", 40, 200, 600, 736, {255, 0, 255}, 120);
    l.add(cmd(DrawCmd::Kind::MaskBegin));
    quad(l, "half.png", 300, 300, 300, 100);
    l.add([] {
      DrawCmd c = cmd(DrawCmd::Kind::MaskContent);
      c.alpha_threshold = 0.5f;
      return c;
    }());
    quad(l, "", 250, 250, 400, 200, {255, 0, 0});
    l.add(cmd(DrawCmd::Kind::MaskEnd));
    DrawCmd line = cmd(DrawCmd::Kind::Lines);
    line.first = static_cast<std::uint32_t>(l.vertices.size());
    line.count = 2;
    line.line_width = 12;
    l.vertices.push_back({100, 900, 0, 0, 0, 0, 255, 255});
    l.vertices.push_back({500, 1000, 0, 0, 0, 0, 255, 255});
    l.add(line);
    if (sparkle) quad(l, "", 400, 1000, 100, 100, {250, 250, 250}, 255, true);
  };
  auto fade = [&](bool veil, bool sparkle) {
    std::vector<eng::Image> shots;
    for (int a : {0, 40, 128, 200, 255}) {
      DrawList l;
      scene(l, sparkle);
      if (veil) {
        l.add_veil(eng::Rect{0, 0, 640, 1136}, static_cast<std::uint8_t>(a));
      } else {
        quad(l, "", 0, 0, 640, 1136, {0, 0, 0}, static_cast<std::uint8_t>(a));
      }
      quad(l, "", 20, 20, 40, 40, {255, 255, 255});  // drawn over the veil (an ad frame)
      shots.push_back(paint(l));
    }
    return shots;
  };
  for (bool saving : {true, false}) {
    sdl_->set_fill_saving(saving);
    for (bool sparkle : {false, true}) {
      SCOPED_TRACE(std::string(saving ? "kept layer" : "painted whole") + (sparkle ? ", added light" : ""));
      const std::size_t uses = sdl_->layer_uses();
      const std::vector<eng::Image> veiled = fade(true, sparkle);
      if (saving) {
        EXPECT_GE(sdl_->layer_uses(), uses + 3) << "the scene beneath comes from the kept layer";
      }
      const std::vector<eng::Image> blended = fade(false, sparkle);
      for (std::size_t k = 0; k < veiled.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const eng::ImageDiff d = eng::compare_images(veiled[k], blended[k], sparkle ? 0 : 2);
        ASSERT_TRUE(d.same_size);
        EXPECT_EQ(d.bad_pixels, 0u) << "largest difference " << d.max_channel;
      }
      // Green 200 under a veil of alpha 128 is about 100; what is drawn after the veil is not darkened.
      EXPECT_COLOR(veiled[2], 620, 1100, (Rgb{0, 100, 0}));
      EXPECT_COLOR(veiled[4], 620, 1100, (Rgb{0, 0, 0}));
      EXPECT_COLOR(veiled[4], 40, 40, (Rgb{255, 255, 255}));
    }
  }
}

// A popup opening over a room: its shade, a picture all of one colour, grows from left of the
// middle (soon past the left edge, not yet the right) until it is nearly twice the screen each
// way, drawn faint, tinted, at full alpha and cut by a clip on the way. In the software renderer
// it is copied only where it shows: no frame copies more pixels than the room and one screen
// (SDL scales all of a copy that reaches past the screen, 3.6 screens of it at the end). Frame by
// frame the pictures are those of painting everything, which leaves the copy to SDL.
TEST_P(Renderer, AShadeGrowingPastTheScreenIsCopiedOnlyWhereItShows) {
  eng::Image black{64, 112, std::vector<std::uint8_t>(64 * 112 * 4, 0)};
  for (std::size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
  ASSERT_TRUE(eng::save_png(black, (dir_ / "shade.png").string()));
  auto frame = [](int k) {
    DrawList l;
    quad(l, "half.png", 0, 0, 640, 1136, {200, 100, 50});  // the room
    quad(l, "green.png", 100, 700, 200, 200);
    const float grown = 0.1f + 0.2f * static_cast<float>(k);
    const float w = 640.0f * grown + 0.37f, h = 1136.0f * grown + 0.61f;
    if (k == 8) {
      DrawCmd c = cmd(DrawCmd::Kind::ClipPush);
      c.clip = eng::Rect{100, 200, 400, 500};
      l.add(c);
    }
    const Rgb tint = k == 6 ? Rgb{100, 150, 200} : Rgb{255, 255, 255};
    quad(l, "shade.png", 150.3f - w / 2, 555.5f - h / 2, w, h, tint, k == 5 ? 255 : 200);
    if (k == 8) l.add(cmd(DrawCmd::Kind::ClipPop));
    quad(l, "", 20, 20, 40, 40, {255, 255, 255});  // a button over it
    return l;
  };
  auto play = [&](std::vector<double>* copied) {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 10; ++k) {
      const double before = sdl_->copied_pixels();
      shots.push_back(paint(frame(k)));
      if (copied) copied->push_back(sdl_->copied_pixels() - before);
    }
    return shots;
  };
  std::vector<double> copied;
  const std::vector<eng::Image> kept = play(&copied);
  if (GetParam() == Driver::Software) {
    EXPECT_GE(sdl_->shown_copies(), 10u);
    for (std::size_t k = 0; k < copied.size(); ++k)
      EXPECT_LE(copied[k], 2.0 * 640 * 1136 + 200 * 200) << "frame " << k;
  }
  sdl_->set_fill_saving(false);
  const std::size_t shown = sdl_->shown_copies();
  const std::vector<eng::Image> whole = play(nullptr);
  EXPECT_EQ(sdl_->shown_copies(), shown);
  expect_same_frames(kept, whole);
  // The room under the shade is darkened to 55/255 (black at full alpha), the button shows over
  // it, and outside the clip the room shows as it is.
  EXPECT_COLOR(kept[9], 150, 300, (Rgb{43, 22, 11}));
  EXPECT_COLOR(kept[5], 150, 300, (Rgb{0, 0, 0}));
  EXPECT_COLOR(kept[9], 40, 40, (Rgb{255, 255, 255}));
  EXPECT_COLOR(kept[8], 20, 1100, (Rgb{200, 100, 50}));
  EXPECT_COLOR(kept[8], 150, 300, (Rgb{43, 22, 11}));
}

// A help popup opening over a room, as the match puzzle's does: on the frame it opens, the help
// button low in the list turns a little see-through (the mark of an open help), and a shade, then
// a box grow from nothing over everything but two buttons drawn above them, the shade past the
// screen's edges, then stand. In the software renderer the frame it opens paints the room once, into the
// layer with a hole; no frame after it paints the room again (its 6 commands), neither while the popup grows
// over the two buttons nor when it stands and the frame settles into a kept layer. Frame by frame the
// pictures are those of painting everything.
TEST_P(Renderer, AHelpPopupOpeningOverARoomPaintsTheRoomOnlyOnce) {
  eng::Image black{64, 112, std::vector<std::uint8_t>(64 * 112 * 4, 0)};
  for (std::size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
  ASSERT_TRUE(eng::save_png(black, (dir_ / "shade.png").string()));
  constexpr int kOpens = 5;
  auto frame = [](int k) {
    DrawList l;
    // The room: 6 commands (quads of one picture in a row are drawn as one).
    quad(l, "half.png", 0, 0, 640, 1136, {200, 100, 50});
    quad(l, "", 0, 0, 640, 160, {90, 60, 30});
    quad(l, "green.png", 20, 20, 80, 80, {255, 255, 255}, k >= kOpens ? 250 : 255);  // help button
    quad(l, "half.png", 20, 200, 600, 900, {255, 255, 255}, 200);
    quad(l, "half.png", 40, 220, 560, 860, {0, 80, 255}, 160);
    for (int c = 0; c < 6; ++c)
      quad(l, "green.png", 60.0f + 90.0f * c, 300.0f + 100.0f * (c % 3), 80, 90, {255, 200, 200});
    quad(l, "ring.png", 100, 400, 440, 440, {255, 255, 255}, 220);
    auto grown = [](int since) {
      return since < 0 ? 0.0f : std::min(1.9f, 0.1f + 0.3f * static_cast<float>(since));
    };
    const float w = 640.0f * grown(k - kOpens), h = 1136.0f * grown(k - kOpens);
    quad(l, "shade.png", 320 - w / 2, 568 - h / 2, w, h, {255, 255, 255}, k >= kOpens ? 200 : 0);
    // The box, above the shade's middle, starts growing a frame later, and less far.
    const float bw = 500.0f * std::min(grown(k - kOpens - 1), 1.0f);
    quad(l, "ring.png", 320 - bw / 2, 450 - bw / 2, bw, bw);
    quad(l, "", 560, 1060, 60, 60, {255, 255, 0});  // two buttons over everything
    quad(l, "", 480, 1060, 60, 60, {0, 255, 255});
    return l;
  };
  auto play = [&](std::vector<std::size_t>* painted) {
    std::vector<eng::Image> shots;
    for (int k = 0; k < 16; ++k) {
      shots.push_back(paint(frame(k)));
      if (painted) painted->push_back(sdl_->commands_painted());
    }
    return shots;
  };
  std::vector<std::size_t> painted;
  const std::vector<eng::Image> kept = play(&painted);
  if (GetParam() == Driver::Software) {
    for (std::size_t k = kOpens + 1; k < painted.size(); ++k)
      EXPECT_LT(painted[k] - painted[k - 1], 6u) << "frame " << k << " painted the room again";
    EXPECT_EQ(sdl_->cut_builds(), 1u);
    EXPECT_EQ(sdl_->cut_taken(), 1u);
  }
  sdl_->set_fill_saving(false);
  const std::vector<eng::Image> whole = play(nullptr);
  expect_same_frames(kept, whole);
  // Once open, the room is shaded, the help box and the two buttons show over the shade.
  EXPECT_COLOR(kept[15], 30, 150, (Rgb{20, 13, 6}));
  EXPECT_COLOR(kept[15], 320, 450, (Rgb{0, 0, 255}));
  EXPECT_COLOR(kept[15], 590, 1090, (Rgb{255, 255, 0}));
}

// Without a graphics card OpenGL is drawn on the processor, slower than SDL's software renderer:
// a window then takes the software one, unless a driver was asked for by name.
// A half-transparent picture drawn scaled, a little smaller each frame (a toy shrinking back):
// SDL's software renderer copies it through a picture of the copy's size made for the moment,
// a block that is kept and given again the next frame instead of being mapped afresh. OpenGL
// copies nothing that way. The frames look the same as ever.
TEST_P(Renderer, AScaledPictureCopiedEachFrameInSoftwareGetsItsBlockAgain) {
  eng::sdl::release_kept_blocks();
  const std::size_t given_before = eng::sdl::kept_blocks_given();
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    DrawList l;
    quad(l, "", 0, 0, 640, 1136, {200, 200, 200});
    const float side = 560.0f - 4.0f * k;
    quad(l, "ring.png", 320 - side / 2, 480 - side / 2, side, side, {255, 255, 255}, 200);
    const eng::Image img = paint(l);
    // The ring's blue middle (its picture's centre is 80, 70 of 160 x 160), at 200 of 255 over
    // the grey; the grey outside the ring.
    EXPECT_COLOR(img, 320, 480 + side * (0.5f - 70.0f / 160.0f), (Rgb{43, 43, 243}));
    EXPECT_COLOR(img, 320, 480 + side * 0.48f, (Rgb{200, 200, 200}));
    if (GetParam() == Driver::Software) {
      EXPECT_GE(eng::sdl::kept_block_bytes(), 1u << 20);
    } else {
      EXPECT_EQ(eng::sdl::kept_block_bytes(), 0u);
    }
  }
  const std::size_t given = eng::sdl::kept_blocks_given() - given_before;
  if (GetParam() == Driver::Software) {
    EXPECT_GE(given, 4u);
  } else {
    EXPECT_EQ(given, 0u);
  }
  // Two frames without it: the kept block has gone back.
  DrawList plain;
  quad(plain, "", 0, 0, 640, 1136, {200, 200, 200});
  paint(plain);
  paint(plain);
  EXPECT_EQ(eng::sdl::kept_block_bytes(), 0u);
}

TEST(RendererChoice, SoftwareReplacesOpenGlOnlyWhenItRunsOnTheProcessorAndNoDriverWasNamed) {
  struct Case {
    const char *requested, *active, *gl;
    bool software;
  };
  const Case cases[] = {
      {"", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"", "opengles2", "softpipe", true},
      {"", "opengl", "Software Rasterizer (swrast)", true},
      {"", "opengl", "LLVMPIPE", true},
      {"", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"", "opengl", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"", "opengl", "", false},  // the name could not be read
      {"opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"opengles2", "opengles2", "llvmpipe", false},
      {"", "software", "", false},
      {"", "vulkan", "llvmpipe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requested) + " / " + c.active + " / " + c.gl);
    EXPECT_EQ(eng::software_instead(c.requested, c.active, c.gl), c.software);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Renderer, ::testing::Values(Driver::Software, Driver::OpenGL),
                         [](const ::testing::TestParamInfo<Driver>& i) {
                           return i.param == Driver::Software ? "software" : "opengl";
                         });

}  // namespace
