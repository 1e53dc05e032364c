// The SDL backend's picture cache: what it keeps when a scene goes, with small pictures and a
// small budget standing in for a whole scene's.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/backend/sdl/sdl_memory.h"
#include "engine/backend/sdl/sdl_picture_cache.h"
#include "engine/backend/sdl/sdl_pictures.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/platform/files.h"
#include "tests/engine/ui_test_log.h"

namespace {

using eng::sdl::Pictures;

// Opaque PNG files of w x h pixels held in memory.
class MemoryPictures : public eng::FileSource {
 public:
  void add(const std::string& name, int w, int h, Uint32 argb = 0xFF3080C0u) {
    eng::sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, argb);
    std::string bytes(static_cast<std::size_t>(w) * h * 4 + 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(IMG_SavePNG_RW(s.get(), rw, 0), 0) << IMG_GetError();
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    files_[name] = bytes;
  }
  std::optional<std::string> read(const std::string& name) const override {
    auto it = files_.find(name);
    return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool exists(const std::string& name) const override { return files_.count(name) > 0; }

 private:
  std::map<std::string, std::string> files_;
};

class PictureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_.reset(SDL_CreateSoftwareRenderer(screen_.get()));
    ASSERT_TRUE(renderer_) << SDL_GetError();
    // 32 x 32 pixels are 4 KB each.
    for (const char* name : {"room_a.png", "chair_a.png", "room_b.png", "popup_b.png", "room_c.png"})
      files_.add(name, 32, 32);
  }
  // `frames` frames in which `shown` pictures are drawn.
  static void play(Pictures& p, const std::vector<std::string>& shown, int frames) {
    for (int i = 0; i < frames; ++i) {
      for (const std::string& name : shown) p.texture(name);
      p.end_frame();
    }
  }

  eng::sdl::SurfacePtr screen_;
  struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  std::unique_ptr<SDL_Renderer, RendererFree> renderer_;
  MemoryPictures files_;
};

TEST_F(PictureCache, PicturesOfAGoneSceneGoPastTheBudgetAndTheComingScenesStay) {
  Pictures pictures(renderer_.get(), 6 * 1024);  // room for one of them and a bit
  pictures.set_files(&files_);
  pictures.preload({{"room_a.png", {32, 32}}, {"chair_a.png", {32, 32}}}, eng::sdl::Xform{});
  play(pictures, {"room_a.png", "chair_a.png"}, 10);
  EXPECT_EQ(pictures.bytes_held(), 8u * 1024);

  // The next scene: its room is drawn, its popup is read ahead but not shown yet.
  pictures.preload({{"room_b.png", {32, 32}}, {"popup_b.png", {0, 0}}}, eng::sdl::Xform{});
  play(pictures, {"room_b.png"}, 2);
  pictures.texture("popup_b.png");  // shown once, then no more
  play(pictures, {"room_b.png"}, 300);
  // Four pictures are over the budget: both of the scene gone went; both of this one stay, over
  // the budget and although its popup was not drawn for five seconds.
  EXPECT_FALSE(pictures.holds("room_a.png"));
  EXPECT_FALSE(pictures.holds("chair_a.png"));
  EXPECT_TRUE(pictures.holds("room_b.png"));
  EXPECT_TRUE(pictures.holds("popup_b.png"));
  EXPECT_EQ(pictures.bytes_held(), 8u * 1024);

  // A gone picture that is drawn again comes back.
  play(pictures, {"room_a.png"}, 1);
  EXPECT_TRUE(pictures.holds("room_a.png"));
}

TEST_F(PictureCache, TheLongestUnusedGoFirstAndOnlyAsManyAsTheBudgetNeeds) {
  Pictures pictures(renderer_.get(), 12 * 1024);
  pictures.set_files(&files_);
  pictures.preload({{"room_a.png", {32, 32}}}, eng::sdl::Xform{});
  play(pictures, {"room_a.png"}, 5);
  pictures.preload({{"room_b.png", {32, 32}}}, eng::sdl::Xform{});
  play(pictures, {"room_b.png"}, 5);
  pictures.preload({{"room_c.png", {32, 32}}, {"chair_a.png", {32, 32}}}, eng::sdl::Xform{});
  play(pictures, {"room_c.png", "chair_a.png"}, 300);
  // 16 KB held, 12 allowed: the room drawn longest ago goes, the other is kept.
  EXPECT_FALSE(pictures.holds("room_a.png"));
  EXPECT_TRUE(pictures.holds("room_b.png"));
  EXPECT_EQ(pictures.bytes_held(), 12u * 1024);
}

TEST_F(PictureCache, BigPicturesDrawnMuchSmallerAreKeptAtTheSizeTheyAreDrawnAndAQuarter) {
  files_.add("big.png", 1000, 1000);
  files_.add("big_nearly_full.png", 1000, 1000);
  files_.add("small.png", 400, 400);
  Pictures pictures(renderer_.get());
  pictures.set_files(&files_);
  // One design unit a pixel.
  pictures.preload({{"big.png", {600, 600}}, {"big_nearly_full.png", {700, 700}}, {"small.png", {200, 200}}},
                   eng::sdl::Xform{});
  struct Row {
    const char* name;
    std::size_t bytes;
  };
  const Row rows[] = {
      {"big.png", 750u * 750 * 4},                // 600 and a quarter
      {"big_nearly_full.png", 1000u * 1000 * 4},  // 875 would be more than four fifths
      {"small.png", 400u * 400 * 4},              // under a megabyte: as it is
  };
  for (const Row& r : rows) {
    const std::size_t before = pictures.bytes_held();
    ASSERT_NE(pictures.texture(r.name), nullptr) << r.name;
    EXPECT_EQ(pictures.bytes_held() - before, r.bytes) << r.name;
  }
}

TEST_F(PictureCache, ABigPictureReadAheadIsMadeATextureInMemoryMadeReadyOnTheReadersThread) {
  eng::sdl::route_sdl_allocations();
#ifndef __GLIBC__
  GTEST_SKIP() << "memory is made ready only where the C library says how big a block is";
#endif
  files_.add("room_big.png", 800, 800, 0xFF20A040u);  // 2.5 MB as a texture
  Pictures pictures(renderer_.get());
  pictures.set_files(&files_);
  const std::size_t given = eng::sdl::ready_blocks_given();
  pictures.preload({{"room_big.png", {0, 0}}, {"room_a.png", {0, 0}}}, eng::sdl::Xform{});
  for (int frame = 0; frame < 5000 && pictures.pending(); ++frame) {
    pictures.upload_ready(10);
    SDL_Delay(1);
  }
  ASSERT_TRUE(pictures.holds("room_big.png"));
  ASSERT_TRUE(pictures.holds("room_a.png"));
  // The big one took its ready memory; the small one (4 KB) had none.
  EXPECT_EQ(eng::sdl::ready_blocks_given() - given, 1u);

  // And it shows its own pixels.
  SDL_RenderCopy(renderer_.get(), pictures.texture("room_big.png"), nullptr, nullptr);
  SDL_RenderFlush(renderer_.get());
  const auto* px = static_cast<const Uint32*>(screen_->pixels);
  EXPECT_EQ(px[32 * (screen_->pitch / 4) + 32], 0xFF20A040u);
}

TEST_F(PictureCache, TheReaderHoldsNoMoreThanItsShareOfReadPicturesUntilSomeAreTaken) {
  // One thread, and room for any one picture: it reads one, then waits for it to be taken.
  eng::sdl::PictureReader reader(1, eng::sdl::PictureFor::Texture, 1);
  const std::vector<std::string> names = {"room_a.png", "chair_a.png", "room_b.png"};
  std::vector<eng::sdl::PictureReader::Job> jobs;
  for (const std::string& n : names) jobs.push_back({n, *files_.read(n), 0, 0});
  reader.add(std::move(jobs));
  auto ready_count = [&] {
    std::size_t n = 0;
    for (const std::string& name : names) n += reader.ready(name);
    return n;
  };
  for (int i = 0; i < 5000 && ready_count() == 0; ++i) SDL_Delay(1);
  ASSERT_EQ(ready_count(), 1u);
  SDL_Delay(50);  // time enough to read the other two, were it not waiting
  EXPECT_EQ(ready_count(), 1u);
  EXPECT_EQ(reader.waiting(), 3u);

  // A picture still queued is read at once when it is wanted, not after the others.
  auto last = reader.take("room_b.png");
  ASSERT_TRUE(last && last->surface);
  // Taking the one read lets the thread read the next.
  auto first = reader.take_ready();
  ASSERT_TRUE(first && first->second.surface);
  EXPECT_EQ(first->first, "room_a.png");
  auto second = reader.take("chair_a.png");
  ASSERT_TRUE(second && second->surface);
  EXPECT_EQ(reader.waiting(), 0u);
}

#ifdef __linux__
// The reader's threads give way to the main thread: lower in priority, and woken they wait for
// their turn rather than take its core at once.
TEST_F(PictureCache, TheReadersThreadsAreBatchThreadsBelowTheMainThread) {
  auto batch_threads = [] {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream f(task.path() / "stat");
      std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      // After the name in parentheses: fields 3 on; nice is field 19, the policy field 41.
      std::istringstream rest(stat.substr(stat.rfind(')') + 2));
      std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
      if (fields.size() > 38 && fields[16] == "10" && fields[38] == "3") ++n;  // SCHED_BATCH
    }
    return n;
  };
  const int before = batch_threads();
  eng::sdl::PictureReader reader(2, eng::sdl::PictureFor::Texture);
  // Each thread sets itself up when it starts, which a busy machine may put off a while.
  int batch = 0;
  for (int i = 0; i < 5000 && (batch = batch_threads() - before) < 2; ++i) SDL_Delay(1);
  EXPECT_EQ(batch, 2);
}
#endif

// ---- pictures stored with fewer pixels than they are laid out at -----------------------------

namespace fs = std::filesystem;

// The PNG file at `path` with `chunk` put right after its header; its bytes.
std::string put_after_header(const std::string& path, const std::string& chunk) {
  std::ifstream in(path, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  png.insert(33, chunk);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << png;
  return png;
}

// A green PNG of w x h pixels; with `chunk` put right after its header.
void write_green(const std::string& path, int w, int h, const std::string& chunk = "") {
  eng::Image img{w, h, {}};
  for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {0, 200, 0, 255});
  ASSERT_TRUE(eng::save_png(img, path));
  if (!chunk.empty()) put_after_header(path, chunk);
}

// The box of the green pixels of a screenshot: x0, y0 (top row), x1, y1 (last, inclusive).
std::array<int, 4> green_box(const eng::Image& shot) {
  std::array<int, 4> box{shot.w, shot.h, -1, -1};
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x)
      if (const std::uint8_t* p = shot.at(x, y); p[1] > 150 && p[0] < 60 && p[2] < 60) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
  return box;
}

// An engine on the SDL software renderer (640 x 1136 pixels: one a design unit) reading the
// pictures in `dir`; `sdl` is null if it could not be made.
// An OpenGL renderer through SDL's offscreen video driver, where there is one.
struct OffscreenOpenGl {
  OffscreenOpenGl() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return;
    }
    video = true;
    window = SDL_CreateWindow("pictures", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")
      why = renderer ? std::string("fell back to ") + info.name : SDL_GetError();
  }
  ~OffscreenOpenGl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string why;
};

TEST(PicturesThroughAGpu, ABigPictureOfAGoneSceneLendsItsTextureToTheNextOfItsSizeWhichShowsItsOwnPixels) {
  OffscreenOpenGl gl;
  if (!gl.why.empty()) GTEST_SKIP() << "no offscreen OpenGL here: " << gl.why;
  MemoryPictures files_;
  // Backgrounds of 512 x 512 (1 MB each) and a popup of another size.
  files_.add("bg_a.png", 512, 512, 0xFFFF0000u);
  files_.add("bg_b.png", 512, 512, 0xFF0000FFu);
  files_.add("bg_c.png", 512, 512, 0xFF00FF00u);
  files_.add("popup_c.png", 640, 480, 0xFFFFFF00u);
  Pictures pictures(gl.renderer, 1536 * 1024);
  pictures.set_files(&files_);
  auto play = [&](const std::vector<std::string>& shown, int frames) {
    for (int i = 0; i < frames; ++i) {
      for (const std::string& name : shown) pictures.texture(name);
      pictures.end_frame();
    }
  };
  auto shows = [&](const std::string& name) {
    SDL_Texture* t = pictures.texture(name);
    SDL_SetRenderDrawColor(gl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gl.renderer);
    SDL_RenderCopy(gl.renderer, t, nullptr, nullptr);
    Uint32 px = 0;
    const SDL_Rect one{32, 32, 1, 1};
    SDL_RenderReadPixels(gl.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    return px;
  };
  pictures.preload({{"bg_a.png", {512, 512}}}, eng::sdl::Xform{});
  play({"bg_a.png"}, 5);
  SDL_Texture* first = pictures.texture("bg_a.png");
  // A draw leaves it tinted; the picture that takes the texture over must not be.
  SDL_SetTextureColorMod(first, 10, 20, 30);
  SDL_SetTextureAlphaMod(first, 40);
  pictures.preload({{"bg_b.png", {512, 512}}}, eng::sdl::Xform{});
  play({"bg_b.png"}, 300);
  ASSERT_FALSE(pictures.holds("bg_a.png"));

  pictures.preload({{"bg_c.png", {512, 512}}, {"popup_c.png", {640, 480}}}, eng::sdl::Xform{});
  play({"bg_c.png", "popup_c.png"}, 2);
  EXPECT_EQ(pictures.texture("bg_c.png"), first);
  EXPECT_NE(pictures.texture("popup_c.png"), first);
  EXPECT_EQ(shows("bg_c.png"), 0xFF00FF00u);
  EXPECT_EQ(shows("popup_c.png"), 0xFFFFFF00u);
  EXPECT_EQ(shows("bg_b.png"), 0xFF0000FFu);
  // The first scene's background drawn again is read again, into a texture of its own.
  play({"bg_a.png"}, 1);
  EXPECT_EQ(shows("bg_a.png"), 0xFFFF0000u);
  EXPECT_EQ(shows("bg_c.png"), 0xFF00FF00u);
}

struct SoftwareEngine {
  explicit SoftwareEngine(const fs::path& dir) {
    eng::SdlBackendConfig bc;
    bc.headless = true;
    bc.audio = std::make_unique<eng::SilentAudio>();
    std::string why;
    auto backend = eng::SdlBackend::make(std::move(bc), &why);
    if (!backend) {
      ADD_FAILURE() << why;
      return;
    }
    sdl = backend.get();
    eng::EngineConfig ec;
    ec.resource_paths = {dir.string()};
    engine = std::make_unique<eng::Engine>(std::move(backend), ec);
  }
  eng::SdlBackend* sdl = nullptr;
  std::unique_ptr<eng::Engine> engine;
};

TEST(PicturesStoredSmaller, AreLaidOutAndDrawnAtTheSizeTheirChunkGivesAndABrokenChunkIsSaid) {
  const fs::path dir = fs::temp_directory_path() / ("tb_stored_smaller_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_green((dir / "full.png").string(), 40, 60);
  write_green((dir / "small.png").string(), 20, 30, eng::png_layout_chunk(40, 60));
  std::string broken = eng::png_layout_chunk(40, 60);
  broken[19] = static_cast<char>(broken[19] ^ 0x55);  // its CRC
  write_green((dir / "broken.png").string(), 20, 30, broken);

  eng::test::LogRecorder log;
  SoftwareEngine run(dir);
  ASSERT_TRUE(run.sdl);
  eng::SdlBackend* sdl = run.sdl;

  struct Row {
    const char* picture;
    eng::Size laid_out;
    std::array<int, 4> box;
  };
  // Centred on (100, 200) at twice its size: x 60..140 and y 140..260 in design units, rows
  // 876..995 from the top of a 1136-row screen.
  const Row rows[] = {
      {"full.png", {40, 60}, {60, 876, 139, 995}},
      {"small.png", {40, 60}, {60, 876, 139, 995}},
      {"broken.png", {20, 30}, {80, 906, 119, 965}},  // at its pixels, 20 x 30 units
  };
  for (const Row& r : rows) {
    auto sprite = eng::Sprite::make(r.picture);
    sprite->set_position(100, 200);
    sprite->set_scale(2.0f);
    EXPECT_EQ(sprite->content_size(), r.laid_out) << r.picture;
    eng::DrawList list;
    sprite->draw_tree(list, eng::Affine::identity());
    sdl->present(list);
    const std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(sdl->screenshot(shot));
    auto img = eng::load_png(shot);
    ASSERT_TRUE(img);
    EXPECT_EQ(green_box(*img), r.box) << r.picture;
  }
  int said = 0;
  for (const std::string& line : log.lines)
    if (line.find("broken.png") != std::string::npos && line.find("damaged") != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
  std::error_code ec2;
  fs::remove_all(dir, ec2);
}

// A picture whose file holds only the part that is not clear, and says where it lies: read, it
// is the whole picture again, pixel for pixel; through a GPU only the part is held, where the
// whole picture's own cut would have put it.
TEST(PicturesStoredAsTheirPart, ReadAsTheWholePictureAndAChunkThatDoesNotFitIsSaid) {
  const fs::path dir = fs::temp_directory_path() / ("tb_stored_part_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // 300 x 200, clear but for a block of colours at x 120..219, y 40..99 (and one faint pixel in it).
  eng::Image whole{300, 200, std::vector<std::uint8_t>(300 * 200 * 4, 0)};
  for (int y = 40; y < 100; ++y)
    for (int x = 120; x < 220; ++x) {
      std::uint8_t* p = &whole.rgba[(static_cast<std::size_t>(y) * 300 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(4 * y);
      p[2] = 90;
      p[3] = (x == 150 && y == 70) ? 1 : 255;
    }
  // Stored: the block and one clear pixel round it, 102 x 62 from (119, 39).
  eng::Image part{102, 62, {}};
  for (int y = 39; y < 101; ++y)
    part.rgba.insert(part.rgba.end(), whole.rgba.begin() + (y * 300 + 119) * 4,
                     whole.rgba.begin() + (y * 300 + 221) * 4);
  auto with_chunk = [&](const std::string& name, const std::string& chunk) {
    const std::string path = (dir / name).string();
    EXPECT_TRUE(eng::save_png(part, path));
    return put_after_header(path, chunk);
  };
  ASSERT_TRUE(eng::save_png(whole, (dir / "whole.png").string()));
  const std::string stored = with_chunk("part.png", eng::png_part_chunk({300, 200, 119, 39, 0, 0}));
  with_chunk("astray.png", eng::png_part_chunk({300, 200, 250, 39, 0, 0}));  // 250 + 102 > 300
  std::string whole_bytes;
  {
    std::ifstream in(dir / "whole.png", std::ios::binary);
    whole_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  auto rgba = [](SDL_Surface* s) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(s->w) * s->h * 4);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, out.data(),
                      s->w * 4);
    return out;
  };
  {
    const eng::sdl::DecodedPicture a = eng::sdl::decode_picture(stored, 0, 0);
    const eng::sdl::DecodedPicture b = eng::sdl::decode_picture(whole_bytes, 0, 0);
    ASSERT_TRUE(a.surface && b.surface);
    EXPECT_EQ(std::make_pair(a.surface->w, a.surface->h), std::make_pair(300, 200));
    EXPECT_EQ(rgba(a.surface.get()), whole.rgba);
    EXPECT_EQ(rgba(b.surface.get()), whole.rgba);
    EXPECT_FALSE(a.opaque);
    const SDL_Rect want{119, 39, 102, 62};
    for (const SDL_Rect& r : {a.visible, b.visible}) EXPECT_TRUE(SDL_RectEquals(&r, &want));
    // Through a GPU: held as stored, where cutting the whole picture puts it too.
    const eng::sdl::DecodedPicture g =
        eng::sdl::decode_picture(stored, 0, 0, eng::sdl::PictureFor::GpuTexture);
    const eng::sdl::DecodedPicture h =
        eng::sdl::decode_picture(whole_bytes, 0, 0, eng::sdl::PictureFor::GpuTexture);
    ASSERT_TRUE(g.surface && h.surface);
    EXPECT_EQ(std::make_pair(g.w, g.h), std::make_pair(300, 200));
    EXPECT_TRUE(SDL_RectEquals(&g.held, &want));
    EXPECT_TRUE(SDL_RectEquals(&h.held, &want));
    EXPECT_EQ(rgba(g.surface.get()), rgba(h.surface.get()));
    // For a texture in the software renderer: the part alone, to be put in its place there.
    const eng::sdl::DecodedPicture t = eng::sdl::decode_picture(stored, 0, 0, eng::sdl::PictureFor::Texture);
    ASSERT_TRUE(t.surface);
    EXPECT_EQ(std::make_pair(t.surface->w, t.surface->h), std::make_pair(102, 62));
    EXPECT_TRUE(SDL_RectEquals(&t.part, &want));
    const SDL_Rect all{0, 0, 300, 200};
    EXPECT_TRUE(SDL_RectEquals(&t.held, &all));
    // Shrunk for a small screen: the whole picture, made smaller.
    const eng::sdl::DecodedPicture k =
        eng::sdl::decode_picture(stored, 150, 100, eng::sdl::PictureFor::GpuTexture);
    ASSERT_TRUE(k.surface);
    EXPECT_EQ(std::make_pair(k.w, k.h), std::make_pair(150, 100));
    EXPECT_TRUE(k.shrunk);
  }

  eng::test::LogRecorder log;
  SoftwareEngine run(dir);
  ASSERT_TRUE(run.sdl);
  eng::SdlBackend* sdl = run.sdl;
  auto pixels = sdl->decode_pixels(stored);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(std::make_pair(pixels->w, pixels->h), std::make_pair(300, 200));
  EXPECT_EQ(pixels->rgba, whole.rgba);

  auto shot_of = [&](const std::string& picture) {
    auto sprite = eng::Sprite::make(picture);
    sprite->set_position(320, 500);
    sprite->set_scale(1.5f);
    eng::DrawList list;
    sprite->draw_tree(list, eng::Affine::identity());
    sdl->present(list);
    const std::string shot = (dir / "shot.png").string();
    EXPECT_TRUE(sdl->screenshot(shot));
    return std::make_pair(sprite->content_size(), eng::load_png(shot));
  };
  const auto [whole_size, whole_shot] = shot_of("whole.png");
  const auto [part_size, part_shot] = shot_of("part.png");
  const auto [astray_size, astray_shot] = shot_of("astray.png");
  EXPECT_EQ(whole_size, (eng::Size{300, 200}));
  EXPECT_EQ(part_size, (eng::Size{300, 200}));
  EXPECT_EQ(astray_size, (eng::Size{102, 62}));  // taken as the whole picture
  ASSERT_TRUE(whole_shot && part_shot);
  EXPECT_EQ(whole_shot->rgba, part_shot->rgba);
  int said = 0;
  for (const std::string& line : log.lines)
    if (line.find("astray.png") != std::string::npos &&
        line.find("do not fit at 250,39 in 300x200") != std::string::npos)
      ++said;
  EXPECT_EQ(said, 1);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A big picture kept at the size its scene first drew it, then drawn bigger (a zoom): it is read
// again whole, and the screen shows it sharp, as if it had never been kept smaller.
TEST(PicturesKeptSmaller, AreReadAgainWholeWhenDrawnBigger) {
  const fs::path dir = fs::temp_directory_path() / ("tb_kept_smaller_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // 1000 x 1000 pixels of one-pixel stripes: shrunk, they blur to one grey.
  {
    eng::Image img{1000, 1000, {}};
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1000; ++x) {
        const std::uint8_t v = x % 2 ? 255 : 0;
        img.rgba.insert(img.rgba.end(), {v, v, v, 255});
      }
    ASSERT_TRUE(eng::save_png(img, (dir / "stripes.png").string()));
  }
  SoftwareEngine run(dir);
  ASSERT_TRUE(run.sdl);
  eng::SdlBackend* sdl = run.sdl;

  auto sprite = eng::Sprite::make("stripes.png");
  sprite->set_position(320, 568);
  sprite->set_scale(0.4f);  // 400 units: kept at 500 x 500
  eng::DrawList small;
  sprite->draw_tree(small, eng::Affine::identity());
  sdl->preload(eng::Engine::pictures_of(*sprite));
  for (int i = 0; i < 600 && sdl->picture_bytes() == 0; ++i) {
    sdl->present(small);
    if (sdl->picture_bytes() == 0) usleep(5000);
  }
  EXPECT_EQ(sdl->picture_bytes(), 500u * 500 * 4);

  sprite->set_scale(1.0f);  // now 1000 units: every stripe a pixel of the screen
  eng::DrawList big;
  sprite->draw_tree(big, eng::Affine::identity());
  for (int i = 0; i < 600 && sdl->picture_bytes() != 1000u * 1000 * 4; ++i) {
    sdl->present(big);
    usleep(5000);
  }
  EXPECT_EQ(sdl->picture_bytes(), 1000u * 1000 * 4);
  sdl->present(big);
  const std::string shot = (dir / "shot.png").string();
  ASSERT_TRUE(sdl->screenshot(shot));
  auto img = eng::load_png(shot);
  ASSERT_TRUE(img);
  // Neighbouring screen pixels in the middle are black and white, not two greys.
  const std::uint8_t a = img->at(320, 568)[0], b = img->at(321, 568)[0];
  EXPECT_GE(std::abs(int(a) - int(b)), 200) << int(a) << " " << int(b);
  std::error_code ec2;
  fs::remove_all(dir, ec2);
}

// The shade of a popup that is not open is drawn fully clear: its picture is not read for it (a
// scene coming in does not wait for it at its first frame), and it is once it shows.
TEST(PicturesOfClearQuads, AreNotReadUntilTheyShow) {
  const fs::path dir = fs::temp_directory_path() / ("tb_clear_quads_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_green((dir / "shade.png").string(), 40, 60);
  SoftwareEngine run(dir);
  ASSERT_TRUE(run.sdl);
  auto frame = [](std::uint8_t alpha) {
    eng::DrawList l;
    const eng::DrawVertex v[4] = {{0, 0, 0, 1, 255, 255, 255, alpha},
                                  {640, 0, 1, 1, 255, 255, 255, alpha},
                                  {640, 1136, 1, 0, 255, 255, 255, alpha},
                                  {0, 1136, 0, 0, 255, 255, 255, alpha}};
    l.add_quad("shade.png", v);
    return l;
  };
  for (int i = 0; i < 3; ++i) run.sdl->present(frame(0));
  EXPECT_EQ(run.sdl->picture_bytes(), 0u);
  run.sdl->present(frame(128));
  EXPECT_EQ(run.sdl->picture_bytes(), 40u * 60 * 4);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
