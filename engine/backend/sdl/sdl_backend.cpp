#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_canvases.h"
#include "engine/backend/sdl/sdl_events.h"
#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_memory.h"
#include "engine/backend/sdl/sdl_painter.h"
#include "engine/backend/sdl/sdl_picture_cache.h"
#include "engine/backend/sdl/sdl_pictures.h"
#include "engine/backend/sdl/sdl_screen.h"
#include "engine/backend/sdl/sdl_tally.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

// The backend as a whole: making the window (or offscreen surface) and renderer, and the
// Backend calls handed to its parts.
namespace eng {

struct SdlBackend::Impl {
  SdlBackendConfig config;
  bool headless = false;
  bool events_inited = false;
  bool video_inited = false;
  bool image_inited = false;
  // Draws in software: the big blocks SDL frees while painting are kept (see sdl_memory.h).
  bool keeping_blocks = false;
  Size device = kDesignSize;

  sdl::WindowPtr window;
  sdl::SurfacePtr surface;  // the offscreen picture when headless
  sdl::RendererPtr renderer;
  std::unique_ptr<Audio> audio;
  sdl::Screen screen;
  std::unique_ptr<sdl::TextCache> text;
  std::unique_ptr<sdl::Pictures> pictures;
  std::unique_ptr<sdl::Painter> painter;
  std::unique_ptr<sdl::Canvases> canvases;
  std::unique_ptr<sdl::EventTranslator> events;

  DrawList last;
  DrawList last_coming;  // the scene coming when `last` was painted (none: no commands)
  bool last_coming_soon = true;
  bool presented = false;

  // ---- one frame in flight through OpenGL ----
  // Without a bound, a driver that draws on the processor (llvmpipe) lets its drawing threads
  // fall frames behind while the game queues more, and it keeps what each queued frame was
  // binned into (tens of megabytes while the colouring page redraws its kept layer every frame)
  // long after. Before a frame is painted, the one before it must have been drawn: the next
  // frame is still built while the last one is drawn, no more.
  using GlSync = struct __GLsync*;
  GlSync (*gl_fence_sync)(unsigned int, unsigned int) = nullptr;
  unsigned int (*gl_client_wait_sync)(GlSync, unsigned int, std::uint64_t) = nullptr;
  void (*gl_delete_sync)(GlSync) = nullptr;
  GlSync frame_fence = nullptr;

  void find_gl_fences() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer.get(), &info) != 0 || !info.name) return;
    const std::string active = info.name;
    if (active != "opengl" && active != "opengles2") return;
    // Fences are OpenGL 3.2 and OpenGL ES 3.0, or an extension before that.
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* version = get ? get(0x1F02) : nullptr;  // GL_VERSION
    const char* v = version ? reinterpret_cast<const char*>(version) : "";
    while (*v && !std::isdigit(static_cast<unsigned char>(*v))) ++v;
    const int major = std::atoi(v);
    const bool es = version && std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES");
    if (major < 3 && !SDL_GL_ExtensionSupported("GL_ARB_sync")) return;
    if (es && major < 3) return;
    gl_fence_sync = reinterpret_cast<decltype(gl_fence_sync)>(SDL_GL_GetProcAddress("glFenceSync"));
    gl_client_wait_sync =
        reinterpret_cast<decltype(gl_client_wait_sync)>(SDL_GL_GetProcAddress("glClientWaitSync"));
    gl_delete_sync = reinterpret_cast<decltype(gl_delete_sync)>(SDL_GL_GetProcAddress("glDeleteSync"));
    if (!gl_fence_sync || !gl_client_wait_sync || !gl_delete_sync)
      gl_fence_sync = nullptr, gl_client_wait_sync = nullptr, gl_delete_sync = nullptr;
  }
  void wait_for_last_frame() {
    if (!frame_fence) return;
    constexpr unsigned int kFlushCommands = 0x00000001;  // GL_SYNC_FLUSH_COMMANDS_BIT
    constexpr std::uint64_t kAtMost = 1'000'000'000;     // a second, in nanoseconds
    gl_client_wait_sync(frame_fence, kFlushCommands, kAtMost);
    gl_delete_sync(frame_fence);
    frame_fence = nullptr;
  }
  void mark_frame_end() {
    constexpr unsigned int kCommandsComplete = 0x9117;  // GL_SYNC_GPU_COMMANDS_COMPLETE
    if (gl_fence_sync) frame_fence = gl_fence_sync(kCommandsComplete, 0);
  }

  // ---- raw batch for measuring ----
  struct RawRun {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    int first, count;
  };
  std::vector<SDL_Vertex> raw_vertices;
  std::vector<RawRun> raw_runs;

  ~Impl() {
    // Textures go before their renderer, the renderer before its window or surface.
    if (frame_fence && renderer) gl_delete_sync(frame_fence);
    events.reset();
    canvases.reset();
    painter.reset();
    pictures.reset();
    text.reset();
    renderer.reset();
    window.reset();
    surface.reset();
    audio.reset();
    if (keeping_blocks) sdl::release_kept_blocks();
    if (image_inited) IMG_Quit();
    if (video_inited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (events_inited) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  void paint_frame(const DrawList& list, SDL_Texture* into, const DrawList* coming = nullptr,
                   bool coming_soon = true) {
    // (It clears `into` itself, unless the screen holds the frame before and only what changed
    // is copied onto it.)
    painter->paint_frame(list, screen.frame_xform(), into, screen.viewport(), coming, coming_soon);
  }

  void present(const DrawList& list, const DrawList* coming, bool coming_soon = true) {
    sdl::TallyTimer timer(sdl::tally().present_ms);
    // The frame before this one is drawn first (its time is its own, not this frame's).
    wait_for_last_frame();
    const Uint64 start = SDL_GetPerformanceCounter();
    double painted_ms = 0;
    {
      std::optional<sdl::KeepFreedBlocks> keep;
      if (keeping_blocks) keep.emplace();
      paint_frame(list, nullptr, coming, coming_soon);
      painted_ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                   static_cast<double>(SDL_GetPerformanceFrequency());
      SDL_RenderPresent(renderer.get());
    }
    mark_frame_end();
    text->end_frame();
    pictures->end_frame();
    // Pictures read ahead for a coming scene become textures in what this frame leaves of 14 ms
    // (a 60 Hz frame with a little to spare), at least 3 ms' worth and at most 10: a scene of many
    // big pictures needs most of a fade's first half for them.
    pictures->upload_ready(std::clamp(14.0 - painted_ms, 3.0, 10.0));
    if (keeping_blocks) sdl::age_kept_blocks();
    last = list;
    if (coming) {
      last_coming = *coming;
      last_coming_soon = coming_soon;
    } else {
      last_coming.clear();
    }
    presented = true;
  }

  // The renderer's name, and through OpenGL what draws for it ("" otherwise).
  std::string gl_renderer(std::string* active_out = nullptr) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer.get(), &info) != 0 || !info.name) return "";
    std::string gl;
    const std::string active = info.name;
    if (active == "opengl" || active == "opengles2") {
      // The renderer's context is current once it is made.
      using GetString = const unsigned char* (*)(unsigned int);
      constexpr unsigned int kGlRenderer = 0x1F01;
      if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
        if (const unsigned char* name = get(kGlRenderer)) gl = reinterpret_cast<const char*>(name);
    }
    if (active_out) *active_out = active;
    return gl;
  }

  // Right after the renderer was made, nothing drawn yet.
  void use_software_if_gl_is_on_processor(const std::string& requested, Uint32 flags) {
    std::string active;
    const std::string gl = gl_renderer(&active);
    if (active.empty()) return;
    if (!software_instead(requested, active, gl)) return;
    renderer.reset();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer.reset(SDL_CreateRenderer(window.get(), -1, flags | SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    if (renderer) {
      log("sdl",
          "OpenGL draws on the processor here (%s): using the software renderer, faster on it "
          "(--renderer opengl keeps OpenGL)",
          gl.c_str());
      return;
    }
    log("sdl", "software renderer unavailable (%s); staying with OpenGL (%s)", SDL_GetError(), gl.c_str());
    renderer.reset(SDL_CreateRenderer(window.get(), -1, flags | SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, flags));
  }

  // The renderer lost every texture: pictures and labels load again, canvases are repainted.
  void device_reset() {
    frame_fence = nullptr;  // went with the context
    pictures->drop_textures();
    painter->drop_textures();
    text->drop_textures();
    canvases->rebuild(true);
  }
};

// ---- construction -----------------------------------------------------------------------

bool processor_gl(const std::string& gl_renderer) {
  std::string low = gl_renderer;
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (low.find(name) != std::string::npos) return true;
  return false;
}

bool software_instead(const std::string& requested, const std::string& active,
                      const std::string& gl_renderer) {
  return requested.empty() && (active == "opengl" || active == "opengles2") && processor_gl(gl_renderer);
}

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::make(SdlBackendConfig config, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
    if (error) *error = why;
    return nullptr;
  };
#ifdef __GLIBC__
  // Decoded pictures are big blocks that live a moment (read, made a texture, let go): they are
  // mapped on their own and go back to the system when freed, instead of swelling the heap,
  // which malloc's own adaptive threshold would do after the first of them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
  sdl::route_sdl_allocations();
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  Impl& im = *b->impl_;
  im.headless = config.headless;

  // Choosing a driver by hand turns SDL's command batching off unless asked for.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!config.render_driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, config.render_driver.c_str());

  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return fail(std::string("SDL events: ") + SDL_GetError());
  im.events_inited = true;
  im.image_inited = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  if (config.headless) {
    Size dev = config.device.value_or(config.design);
    im.device = {std::max(1.0f, dev.w), std::max(1.0f, dev.h)};
    im.surface.reset(SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(im.device.w), static_cast<int>(im.device.h), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!im.surface) return fail(std::string("offscreen surface: ") + SDL_GetError());
    im.renderer.reset(SDL_CreateSoftwareRenderer(im.surface.get()));
    if (!im.renderer) return fail(std::string("software renderer: ") + SDL_GetError());
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return fail(std::string("no display (") + SDL_GetError() + "); try --headless");
    im.video_inited = true;
    // What the game asks of its drawing surface.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    SDL_Rect usable{0, 0, 1280, 1000};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h < 200) usable = {0, 0, 1280, 1000};
    const float aspect = config.design.w / config.design.h;
    Size want =
        config.device.value_or(Size{std::floor(usable.h * 0.9f * aspect), std::floor(usable.h * 0.9f)});
    // A device larger than the display gets a smaller window of the same shape.
    float shrink =
        config.exact_window ? 1.0f : std::min({1.0f, usable.w * 0.95f / want.w, usable.h * 0.95f / want.h});
    int ww = std::max(1, static_cast<int>(want.w * shrink));
    int wh = std::max(1, static_cast<int>(want.h * shrink));
    im.window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                     wh, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
    if (!im.window) return fail(std::string("window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(im.window.get(), 90, 160);
    if (config.device) {
      im.device = *config.device;
    } else {
      int w = 0, h = 0;
      SDL_GetWindowSize(im.window.get(), &w, &h);
      im.device = {static_cast<float>(w), static_cast<float>(h)};
    }
    Uint32 flags = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    im.renderer.reset(SDL_CreateRenderer(im.window.get(), -1, flags | SDL_RENDERER_TARGETTEXTURE));
    if (!im.renderer) im.renderer.reset(SDL_CreateRenderer(im.window.get(), -1, flags));
    if (!im.renderer) return fail(std::string("renderer: ") + SDL_GetError());
    if (config.avoid_processor_gl) im.use_software_if_gl_is_on_processor(config.render_driver, flags);
    im.find_gl_fences();
#ifdef __GLIBC__
    // Through OpenGL, from 128 KB up too: a driver that draws on the processor (llvmpipe) keeps
    // each texture's pixels in the heap, and a scene's labels and small pictures left holes there
    // when it went that later, smaller blocks did not fill (resident memory after a scene grew
    // by 10-25 MB over a play through every scene). llvmpipe's per-frame blocks are 64 KB and
    // stay below. Not for the software renderer: its scaled copies take a block of about 1 MB
    // for a moment each, which would be mapped afresh every frame.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(im.renderer.get(), &info) == 0 && info.name &&
        (std::strcmp(info.name, "opengl") == 0 || std::strcmp(info.name, "opengles2") == 0))
      mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
  }

  im.text = std::make_unique<sdl::TextCache>();
  im.screen.window = im.window.get();
  im.screen.renderer = im.renderer.get();
  im.screen.device = im.device;
  im.screen.design = config.design;
  im.pictures = std::make_unique<sdl::Pictures>(im.renderer.get());
  im.painter = std::make_unique<sdl::Painter>(im.renderer.get(), *im.pictures, *im.text);
  if (!im.painter->software_renderer() && processor_gl(im.gl_renderer())) im.painter->set_on_processor();
  im.keeping_blocks = im.painter->software_renderer();
  im.canvases = std::make_unique<sdl::Canvases>(im.renderer.get(), *im.painter);
  im.painter->canvas_texture = [&im](int id) { return im.canvases->texture(id); };
  // TOBRELLA_FILL_SAVING=0 paints every frame whole (for comparing renders and finding faults).
  const char* saving = SDL_getenv("TOBRELLA_FILL_SAVING");
  im.painter->set_fill_saving(config.fill_saving && !(saving && std::strcmp(saving, "0") == 0));
  im.events = std::make_unique<sdl::EventTranslator>(im.screen);
  im.events->on_targets_reset = [&im] {
    im.painter->drop_layer();
    im.canvases->rebuild(false);
  };
  im.events->on_device_reset = [&im] { im.device_reset(); };
  im.events->on_screen_damaged = [&im] { im.painter->screen_damaged(); };
  im.canvases->on_pixels_lost = [owner = b.get()] {
    if (owner->canvases_lost) owner->canvases_lost();
  };
  if (config.audio) {
    im.audio = std::move(config.audio);
  } else if (config.headless) {
    im.audio = std::make_unique<SilentAudio>();
  } else {
    im.audio = std::make_unique<SdlAudio>();
  }
  im.config = std::move(config);
  return b;
}

// ---- Backend ------------------------------------------------------------------------------

void SdlBackend::set_files(const FileSource* files) {
  Backend::set_files(files);
  Impl& im = *impl_;
  im.painter->drop_textures();
  im.pictures->set_files(files);
  im.text->set_files(files);
  im.audio->set_files(files);
}

void SdlBackend::set_design_size(Size s) {
  Backend::set_design_size(s);
  impl_->screen.design = s;
}

std::optional<Size> SdlBackend::picture_size(const std::string& name) { return impl_->pictures->size(name); }

Size SdlBackend::text_size(const std::string& font, const TextStyle& style, const std::string& text) {
  return impl_->text->measure(font, style, text);
}

void SdlBackend::present(const DrawList& list) { impl_->present(list, nullptr); }

void SdlBackend::present_with_coming(const DrawList& list, const DrawList& coming, int frames_left) {
  impl_->painter->set_coming_frames(frames_left);
  impl_->present(list, &coming);
}

void SdlBackend::present_holding(const DrawList& list, const DrawList& coming) {
  impl_->painter->set_coming_frames(0);
  impl_->present(list, &coming, false);
}

int SdlBackend::create_canvas(Size size) {
  // As sharp as the screen shows it.
  return impl_->canvases->create(size, std::max(0.25f, std::fabs(impl_->screen.frame_xform().sy)));
}

void SdlBackend::draw_into_canvas(int canvas, const DrawList& list) {
  impl_->canvases->draw_into(canvas, list);
}

void SdlBackend::destroy_canvas(int canvas) { impl_->canvases->destroy(canvas); }

bool SdlBackend::pictures_pending() { return impl_->pictures->pending(); }

bool SdlBackend::painting_ahead() {
  return impl_->painter->fill_saving() && !impl_->painter->coming_painted();
}

void SdlBackend::preload(const std::vector<PictureUse>& pictures) {
  impl_->pictures->preload(pictures, impl_->screen.frame_xform());
}

int SdlBackend::create_pixel_canvas(int w, int h) { return impl_->canvases->create_pixels(w, h); }

void SdlBackend::update_canvas(int canvas, const PixelRect& r, const std::uint8_t* rgba) {
  impl_->canvases->update(canvas, r, rgba);
}

bool SdlBackend::screenshot(const std::string& png_path) {
  Impl& im = *impl_;
  sdl::SurfacePtr shot;
  if (im.surface) {
    SDL_RenderFlush(im.renderer.get());
    shot.reset(SDL_ConvertSurfaceFormat(im.surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  } else {
    // A window's back buffer is undefined after presenting: paint the last frame again, offscreen.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(im.renderer.get(), &ow, &oh);
    sdl::TexturePtr t(
        SDL_CreateTexture(im.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh));
    if (!t) return false;
    // The scene coming then is still coming (what was painted ahead of it stays).
    im.paint_frame(im.last, t.get(), im.last_coming.cmds.empty() ? nullptr : &im.last_coming,
                   im.last_coming_soon);
    shot.reset(SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_SetRenderTarget(im.renderer.get(), t.get());
    bool ok = shot && SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                           shot->pitch) == 0;
    SDL_SetRenderTarget(im.renderer.get(), nullptr);
    if (!ok) shot.reset();
  }
  if (!shot) {
    log("sdl", "screenshot failed: %s", SDL_GetError());
    return false;
  }
  // Screens have no transparency; a PNG of the frame should not either.
  auto* px = static_cast<Uint32*>(shot->pixels);
  if (!im.config.shots_keep_alpha)
    for (int y = 0; y < shot->h; ++y)
      for (int x = 0; x < shot->w; ++x) px[y * (shot->pitch / 4) + x] |= 0xFF000000u;
  // Written where asked: a missing folder is not made (IMG_SavePNG then fails and says so).
  if (IMG_SavePNG(shot.get(), png_path.c_str()) != 0) {
    log("sdl", "screenshot \"%s\" cannot be written: %s", png_path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

Audio& SdlBackend::audio() { return *impl_->audio; }

// ---- desktop ------------------------------------------------------------------------------

Size SdlBackend::device_pixels() const { return impl_->device; }
bool SdlBackend::headless() const { return impl_->headless; }

std::vector<BackendEvent> SdlBackend::poll_events() {
  std::vector<BackendEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->events->translate(e, out);
  return out;
}

std::vector<BackendEvent> SdlBackend::wait_events(int ms) {
  std::vector<BackendEvent> out;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) {
    impl_->events->translate(e, out);
    while (SDL_PollEvent(&e)) impl_->events->translate(e, out);
  }
  return out;
}

Vec2 SdlBackend::window_to_design(float px, float py) const { return impl_->screen.window_to_design(px, py); }

std::string SdlBackend::renderer_name() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl_->renderer.get(), &info) != 0 || !info.name) return "unknown";
  return info.name;
}

bool SdlBackend::vsync_active() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(impl_->renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void SdlBackend::prepare_raw(const DrawList& list) {
  Impl& im = *impl_;
  im.raw_vertices.clear();
  im.raw_runs.clear();
  sdl::Xform xf = im.screen.frame_xform();
  const bool cut = im.painter->software_renderer();
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(im.renderer.get(), &out_w, &out_h);
  for (const DrawCmd& cmd : list.cmds) {
    if (cmd.kind != DrawCmd::Kind::Triangles && cmd.kind != DrawCmd::Kind::Text) continue;
    SDL_Texture* t = cmd.kind == DrawCmd::Kind::Text
                         ? im.text->texture(im.renderer.get(), cmd.style, cmd.text, std::fabs(xf.sy))
                         : im.painter->texture(cmd.texture);
    SDL_BlendMode blend = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (cmd.first >= list.vertices.size()) continue;
    std::size_t count = std::min<std::size_t>(cmd.kind == DrawCmd::Kind::Text ? 6 : cmd.count,
                                              list.vertices.size() - cmd.first);
    count -= count % 3;
    if (count == 0) continue;
    if (im.raw_runs.empty() || im.raw_runs.back().texture != t || im.raw_runs.back().blend != blend)
      im.raw_runs.push_back({t, blend, static_cast<int>(im.raw_vertices.size()), 0});
    const std::size_t before = im.raw_vertices.size();
    for (std::size_t i = 0; i < count; i += 3) {
      const DrawVertex* d = &list.vertices[cmd.first + i];
      const SDL_Vertex a = sdl::Painter::convert(xf, d[0]), b = sdl::Painter::convert(xf, d[1]),
                       c = sdl::Painter::convert(xf, d[2]);
      if (cut) {
        // The software renderer cannot fill tall triangles safely: the same cut the game's
        // painting uses.
        sdl::Painter::software_pieces(a, b, c, out_w, out_h, im.raw_vertices);
      } else {
        im.raw_vertices.insert(im.raw_vertices.end(), {a, b, c});
      }
    }
    im.raw_runs.back().count += static_cast<int>(im.raw_vertices.size() - before);
  }
}

void SdlBackend::paint_raw() {
  Impl& im = *impl_;
  SDL_Renderer* r = im.renderer.get();
  im.painter->screen_touched();
  SDL_SetRenderTarget(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  for (const auto& run : im.raw_runs) {
    if (run.texture) {
      SDL_SetTextureBlendMode(run.texture, run.blend);
    } else {
      SDL_SetRenderDrawBlendMode(r, run.blend);
    }
    SDL_RenderGeometry(r, run.texture, im.raw_vertices.data() + run.first, run.count, nullptr, 0);
  }
  SDL_RenderFlush(r);
}

void SdlBackend::finish() {
  SDL_RenderFlush(impl_->renderer.get());
  if (impl_->surface) return;  // the software renderer has finished when its calls return
  // Reading one pixel waits for the GPU to finish everything before it.
  Uint32 px = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(impl_->renderer.get(), &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
}

void SdlBackend::render_targets_lost(bool wipe) {
  if (wipe) {
    impl_->canvases->wipe();
    impl_->painter->wipe_layer();
  }
  impl_->painter->drop_layer();
  impl_->canvases->rebuild(false);
}

std::optional<Pixels> SdlBackend::decode_pixels(const std::string& bytes) {
  if (png_over_budget(bytes)) return std::nullopt;
  sdl::SurfacePtr s = sdl::decode_picture(bytes, 0, 0).surface;
  if (!s) return std::nullopt;
  Pixels px;
  px.w = s->w;
  px.h = s->h;
  px.rgba.resize(static_cast<std::size_t>(px.w) * px.h * 4);
  // Straight into the pixels handed back: a big picture is not copied twice more on the way.
  if (SDL_ConvertPixels(px.w, px.h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                        px.rgba.data(), px.w * 4) == 0)
    return px;
  // Formats SDL cannot convert that way (a palette): through a converted surface.
  sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return std::nullopt;
  for (int y = 0; y < px.h; ++y)
    std::memcpy(&px.rgba[static_cast<std::size_t>(y) * px.w * 4],
                static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(px.w) * 4);
  return px;
}

void SdlBackend::set_fill_saving(bool on) { impl_->painter->set_fill_saving(on); }
std::size_t SdlBackend::layer_builds() const { return impl_->painter->layer_stats().builds; }
std::size_t SdlBackend::layer_uses() const { return impl_->painter->layer_stats().uses; }
std::size_t SdlBackend::frames_patched() const { return impl_->painter->layer_stats().patched; }

std::size_t SdlBackend::screens_patched() const { return impl_->painter->layer_stats().screen_patched; }

bool SdlBackend::screen_keeps_pixels() const { return impl_->painter->screen_keeps(); }

void SdlBackend::forget_screen() {
  Impl& im = *impl_;
  SDL_SetRenderTarget(im.renderer.get(), nullptr);
  SDL_RenderSetClipRect(im.renderer.get(), nullptr);
  SDL_SetRenderDrawBlendMode(im.renderer.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(im.renderer.get(), 255, 0, 255, 255);
  SDL_RenderClear(im.renderer.get());
}

std::optional<Pixels> SdlBackend::screen_pixels() {
  Impl& im = *impl_;
  int w = 0, h = 0;
  SDL_SetRenderTarget(im.renderer.get(), nullptr);
  if (SDL_GetRendererOutputSize(im.renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0) return std::nullopt;
  Pixels px;
  px.w = w;
  px.h = h;
  px.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, px.rgba.data(), w * 4) != 0)
    return std::nullopt;
  return px;
}
std::size_t SdlBackend::ahead_slices() const { return impl_->painter->layer_stats().ahead_slices; }
std::size_t SdlBackend::ahead_restarts() const { return impl_->painter->layer_stats().ahead_restarts; }
std::size_t SdlBackend::ahead_taken() const { return impl_->painter->layer_stats().ahead_taken; }
std::size_t SdlBackend::cut_builds() const { return impl_->painter->layer_stats().cut_builds; }
std::size_t SdlBackend::cut_uses() const { return impl_->painter->layer_stats().cut_uses; }
std::size_t SdlBackend::commands_painted() const { return impl_->painter->layer_stats().painted; }
std::size_t SdlBackend::cut_taken() const { return impl_->painter->layer_stats().cut_taken; }
double SdlBackend::copied_pixels() const { return impl_->painter->layer_stats().copied_pixels; }
std::size_t SdlBackend::shown_copies() const { return impl_->painter->layer_stats().shown_copies; }
std::size_t SdlBackend::turned_copies() const { return impl_->painter->layer_stats().turned_copies; }
double SdlBackend::patched_pixels() const { return impl_->painter->layer_stats().patched_pixels; }

SdlFrameTally& sdl::tally() {
  static SdlFrameTally t;
  return t;
}

SdlFrameTally SdlBackend::take_tally() {
  SdlFrameTally t = sdl::tally();
  sdl::tally() = {};
  return t;
}

std::size_t SdlBackend::missing_pictures() const { return impl_->pictures->missing_count(); }

std::size_t SdlBackend::picture_bytes() const { return impl_->pictures->bytes_held(); }

}  // namespace eng
