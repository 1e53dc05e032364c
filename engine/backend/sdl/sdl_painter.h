#pragma once
// Paints draw lists with SDL_RenderGeometry: triangles batched by texture and blend mode, text
// from the label cache, lines as quads with round ends, clip rectangles, and masks (a stencil and
// its content in two render targets, combined by the stencil's alpha). sdl_painter.cpp holds the
// batching and geometry, sdl_masks.cpp the masks and their render targets, sdl_layers.cpp what a
// frame keeps from the frame before (the unchanged bottom layers, painted once into a texture).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_picture_cache.h"
#include "engine/backend/sdl/sdl_screen.h"
#include "engine/core/draw.h"

namespace eng::sdl {

class TextCache;

// Names of render targets in draw lists: "@canvas:N".
inline constexpr const char* kCanvasPrefix = "@canvas:";

class Painter {
 public:
  Painter(SDL_Renderer* renderer, Pictures& pictures, TextCache& text);

  // The texture of canvas N, or null (set by the canvases).
  std::function<SDL_Texture*(int id)> canvas_texture;

  // Paints `list` into `into` (null = the screen) through `xf`, clipped to `base_clip`.
  void paint(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip);
  // Paints a whole frame like paint(), drawing fewer pixels where it can: the leading commands
  // that are the same as the frame before (the room, the furniture) come from a screen-sized
  // texture painted once, and what an opaque full-screen picture covers is not drawn at all.
  // Through a GPU the last frame is kept whole too, and when little of it changed only the
  // rectangles around what changed are painted again. The pixels are the same as paint()'s.
  // `coming` is a scene this frame does not show but a frame soon will (the scene coming in
  // during a fade's first half): a slice of it is painted ahead each frame, so that the frame
  // that first shows it copies it instead of painting it all at once. Null: none is coming.
  // `coming_soon` false: no frame is due to show it yet (the frame before it is held until it
  // is painted), so it goes in smaller slices.
  void paint_frame(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                   const DrawList* coming = nullptr, bool coming_soon = true);
  // Whether the last frame painted the scene coming in ahead as far as it can be (up to its last
  // command, or up to what moves in it or what nobody reads ahead), so that a frame showing it
  // now copies that. False when no scene was coming, or while some of its pictures are still
  // being read.
  bool coming_painted() const { return ahead_finished; }
  // Off: paint_frame() paints everything, every frame (for comparing and for finding faults).
  void set_fill_saving(bool on);
  bool fill_saving() const { return saving; }
  // A canvas's pixels changed: a kept layer that shows a canvas is painted again.
  void canvas_changed() { ++canvas_generation; }
  // Render targets lost their pixels (or the window changed): the kept layer goes.
  void drop_layer();
  // Something else was drawn on the screen: it no longer holds the frame painted last (nor the
  // pixel marked for a check, see check_screen).
  void screen_touched() {
    screen_holds = false;
    screen_marked = false;
  }
  // The window was uncovered, shown again or changed: its screen may have lost the frame, and
  // whether it keeps its pixels is found out again.
  void screen_damaged() {
    screen_touched();
    screen_proofs = 0;
  }
  // Whether the screen was found to keep its pixels from one frame to the next (see
  // check_screen), so that a frame copies out of the kept frame only what changed.
  bool screen_keeps() const { return screen_proofs >= kScreenProofs && !screen_forgets; }
  // Clears the kept layer's pixels, as a platform that lost its render targets would.
  void wipe_layer() {
    if (layer) clear_target(layer.get());
    if (whole) clear_target(whole.get());
    if (ahead) clear_target(ahead.get());
    whole_ok = false;
    cut_ok = false;
  }
  // How often the kept layer was painted (made or extended) and shown; for tests and benchmarks.
  struct LayerStats {
    std::size_t builds = 0, uses = 0, skipped = 0;  // skipped: commands under an opaque cover
    // Frames painted only where they changed, and the pixels painted again for them.
    std::size_t patched = 0;
    double patched_pixels = 0.0;
    // Frames whose copy to the screen was only of what changed (the screen kept the rest).
    std::size_t screen_patched = 0;
    // Slices of a coming scene painted ahead, times it was painted again from the start because
    // what was painted changed, and times it became the kept layer on the frame that showed it.
    std::size_t ahead_slices = 0, ahead_restarts = 0, ahead_taken = 0;
    // Software renderer: the layer with a hole (see sdl_cutout.cpp) made, and frames painted on it.
    std::size_t cut_builds = 0, cut_uses = 0;
    // Kept layers made from the layer with a hole (see layer_from_cut).
    std::size_t cut_taken = 0;
    // Commands painted for the frames: into the screen, a kept layer or the layer with a hole
    // (not those painted ahead).
    std::size_t painted = 0;
    // Software renderer: the pixels its copies of pictures fill or scale (a copy reaching past
    // the target scales all of its box), and the pictures of one colour copied only where they
    // show (see copy_quad).
    double copied_pixels = 0.0;
    std::size_t shown_copies = 0;
    // Software renderer: pictures turned by other than quarter turns drawn by turned_copy.
    std::size_t turned_copies = 0;
  };
  const LayerStats& layer_stats() const { return stats; }
  // Fills a target (null = the screen) with transparent black.
  void clear_target(SDL_Texture* t);
  // The texture a triangle command names: a picture, a canvas, or the placeholder; `found` is
  // set to the picture's entry when it is a picture held as a texture, else to null.
  SDL_Texture* texture(const std::string& name, const Pictures::Picture** found = nullptr);
  // The renderer lost its textures: the pooled targets go.
  void drop_textures();
  bool software_renderer() const { return software; }
  // OpenGL draws on the processor here (the software renderer always does).
  void set_on_processor() { on_processor = true; }
  // How many frames, this one included, the next paint_frame() and those after it have before
  // the scene coming shows (0: not known). Where the processor paints, what is left of it to
  // paint ahead is spread over them rather than painted in the first few.
  void set_coming_frames(int frames) { coming_frames = frames; }

  static SDL_Vertex convert(const Xform& xf, const DrawVertex& d);
  // Whether vertices [first, first + n) of `l` are all fully transparent.
  static bool all_clear(const DrawList& l, std::size_t first, std::size_t n);
  // For SDL's software renderer (see kSoftwarePiece): the triangle cut into pieces it fills
  // safely, appended to `out`; pieces wholly outside a w x h target are left out.
  static void software_pieces(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int w, int h,
                              std::vector<SDL_Vertex>& out, int depth = 0);
  // convert(), darkened under a veil (see find_veil).
  SDL_Vertex vertex(const Xform& xf, const DrawVertex& d) const;

 private:
  struct MaskLevel {
    SDL_Texture* parent = nullptr;
    TexturePtr stencil, content;
    bool has_content = false;
    float threshold = 0.0f;
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;  // stencil bounds, pixels
  };

  // ---- batching and geometry (sdl_painter.cpp) ----
  void set_target(SDL_Texture* t);
  void apply_clip();
  void flush();
  void use(SDL_Texture* t, SDL_BlendMode blend);
  void note_bounds(float x, float y);
  void push(const SDL_Vertex& v);
  static SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b);
  void emit_triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
  static bool same_vertex(const SDL_Vertex& a, const SDL_Vertex& b);
  static bool magnified(const SDL_Vertex* v, int tw, int th);
  // `one_colour`: the picture is opaque and all of one colour (see Pictures::Picture). Such a
  // picture is copied in at most this many unscaled tiles.
  static constexpr long kCopyTiles = 256;
  bool copy_quad(const SDL_Vertex* v, SDL_Texture* t, SDL_BlendMode blend, bool one_colour = false);
  // Software renderer: a quad that is a picture turned by any angle (corners as for copy_quad,
  // a parallelogram on the screen, an upright rectangle in a picture SDL lets us read: see
  // Pictures), sampled smoothly into `turn_scratch` and copied from there, several times faster
  // than SDL fills the two triangles. False if it is not one.
  bool turned_copy(const SDL_Vertex* v, SDL_Texture* t, SDL_BlendMode blend);
  TexturePtr turn_scratch;
  Uint32 turn_scratch_format = 0;
  int turn_scratch_w = 0, turn_scratch_h = 0;
  // (a picture, by its size as kept and the part that shows)
  static void trim_quad(SDL_Vertex* v, int tw, int th, const SDL_Rect& visible);
  // Texture coordinates of a picture turned into those of its texture when it holds only a part
  // of it; triangles reaching beyond that part are cut at its edge (beyond it is transparent).
  static void crop_uvs(std::vector<SDL_Vertex>& v, int tw, int th, const SDL_Rect& held,
                       std::vector<SDL_Vertex>& work);
  // Pictures this many pixels on a side or more have their see-through margins trimmed.
  static constexpr int kTrimPicture = 128;
  void emit(const SDL_Vertex* v, std::size_t n, SDL_Texture* t, SDL_BlendMode blend, bool one_colour = false);
  void triangles(const DrawList& list, const DrawCmd& cmd, const Xform& xf);
  void label(const DrawList& list, const DrawCmd& cmd, const Xform& xf);
  void lines(const DrawList& list, const DrawCmd& cmd, const Xform& xf);
  SDL_Rect to_pixels(const Rect& r, const Xform& xf) const;

  // ---- the kept layer (sdl_layers.cpp) ----
  // What a command draws with, resolved this frame, and what it costs.
  struct CmdKey {
    SDL_Texture* texture = nullptr;
    std::uint64_t generation = 0;  // canvas_generation for canvases, else 0
    double area = 0.0;             // pixels covered (estimate)
    bool level = false;            // no clip or mask open after this command
    SDL_Rect box{0, 0, 0, 0};      // the pixels it can touch within the view and its clip (none: w == 0)
    bool masked = false;           // a mask command, or one inside a mask
    std::uint32_t piece_first = 0, piece_count = 0;  // its quads' own boxes, if it has several
  };
  // What a texture (or the frame before) was painted from: a draw list with its keys, from which
  // command on, through which transform and within which clip.
  struct PaintedFrom {
    DrawList list;
    std::vector<CmdKey> keys;
    std::size_t from = 0;
    Xform xf;
    SDL_Rect clip{0, 0, 0, 0};
    void at(std::size_t first, const Xform& through, const SDL_Rect& within) {
      from = first;
      xf = through;
      clip = within;
    }
    // Painted through `through` within `within`, as a frame painted so now would be.
    bool placed_as(const Xform& through, const SDL_Rect& within) const {
      return same_xform(through, xf) && same_rect(within, clip);
    }
  };
  // Keys of the first `count` commands of `list`, into `out`; the boxes of quads of commands made
  // of several into `pieces`.
  void make_keys(const DrawList& list, const Xform& xf, const SDL_Rect& view, std::vector<CmdKey>& out,
                 std::vector<SDL_Rect>& pieces, std::size_t count = static_cast<std::size_t>(-1));
  static bool same_cmd(const DrawList& a, std::size_t i, const CmdKey& ka, const DrawList& b, std::size_t j,
                       const CmdKey& kb);
  // How many commands from a's `from_a` on are the same as b's from `from_b` on, ending where no
  // clip or mask is open (within the commands that have keys).
  static std::size_t common_run(const DrawList& a, const std::vector<CmdKey>& ka, std::size_t from_a,
                                const DrawList& b, const std::vector<CmdKey>& kb, std::size_t from_b,
                                std::size_t limit);
  // The first command not hidden under an opaque picture covering all of `view`, among those
  // with keys `with`.
  std::size_t covered_start(const DrawList& list, const std::vector<CmdKey>& with, const Xform& xf,
                            const SDL_Rect& view);
  void paint_cmds(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                  std::size_t from, std::size_t to);
  // Makes `t` a w x h target texture for the screen's pixels (copied without blending), unless
  // it is one already; `what` names it in the log if it cannot be made.
  void screen_target(TexturePtr& t, int& w, int& h, int out_w, int out_h, const char* what);
  // How many of `list`'s commands from `from` on the kept layer holds (0: it does not fit).
  std::size_t layer_holds(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip, std::size_t from,
                          int out_w, int out_h);
  // The frame painted with the kept layer beneath (see paint_frame), into `into`; `veil` is the
  // level of a veil taken off `list` (see top_veil), 255 for none.
  void paint_layered(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                     std::size_t from, int out_w, int out_h, Uint8 veil = 255);

  // ---- the coming scene, painted ahead (sdl_layers.cpp) ----
  // One more slice of `coming` into `ahead`, about `screens` screens of pixels, from where what
  // was painted before still holds, up to command `end` at most.
  // `spread` > 0: the frames left to paint it in; the slice is then no more than a share of what
  // is left (with a margin), and no less than kAheadLeastScreens.
  void paint_ahead(const DrawList& coming, const Xform& xf, const SDL_Rect& base_clip, int out_w, int out_h,
                   std::size_t end, double screens, bool as_frame = false, int spread = 0);
  // Through a GPU, while the frame before a scene is held (`as_frame` above), the scene is painted
  // ahead whole, what moves in it too, each slice as the scene is then; `ahead_src` lists what
  // was painted, slice by slice. The frame that shows the scene takes it as the kept frame, and
  // only where the scene now differs from that list is painted again (see adopt_ahead_frame).
  bool adopt_ahead_frame(const Xform& xf, const SDL_Rect& base_clip, int out_w, int out_h);
  // Where the kept layer of this frame's `list` would be cut back to when its top changes: the
  // lowest point with at most kBaseScreens of its pixels above, if that leaves enough beneath
  // and not the whole layer; 0 if none.
  std::size_t layer_base(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip, std::size_t from,
                         int out_w, int out_h);
  // When what was painted ahead holds more of `list` from `from` than the kept layer, it becomes
  // the kept layer (a coming scene's texture and records change places with the layer's; a base
  // is copied and stays); true if it did.
  bool take_ahead(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip, std::size_t from,
                  int out_w, int out_h);
  // Whether what was painted ahead of a coming scene holds the bottom of this frame's `list`
  // (the frame's keys made), so that take_ahead() would take it.
  bool ahead_fits(const DrawList& list, std::size_t from) const;
  // The coming scene is forgotten (the texture stays for the next).
  void drop_ahead() {
    ahead_as_frame = false;
    have_steady = false;
    ahead_moved = false;
    ahead_count = 0;
    ahead_restarts = 0;
    ahead_stop = kNoStop;
  }
  // Each frame paints ahead about this many screens of the coming scene's pixels; while some of
  // its pictures are still being read or uploaded (software renderer), only a third of it, and
  // while no frame is due to show it (the frame before it held) and the processor paints, a
  // sixth: each held frame stays as cheap as a still one. (A GPU paints the usual slices then:
  // the frame before stays up no longer than it must.)
  static constexpr double kAheadScreens = 1.5;
  static constexpr double kAheadReadingScreens = 0.5;
  static constexpr double kAheadHeldScreens = 0.25;
  // A slice spread over the frames left (see paint_ahead) is what is left over them and half as
  // much again, and at least this much. (The margin is for the frames that paint nothing ahead:
  // the first, which only looks, and those where something low in the scene changes.)
  static constexpr double kAheadSpreadMargin = 1.5;
  static constexpr double kAheadLeastScreens = 0.25;
  // The top of a kept layer that its base leaves out, in screens of pixels, and how much of the
  // base is painted a frame (it is not needed by a given frame, as a coming scene is).
  static constexpr double kBaseScreens = 0.5;
  static constexpr double kBaseSliceScreens = 0.5;
  // After this many fresh starts in one coming scene, only what stayed the same so far is
  // painted ahead (what is above keeps changing: a sprite moving in the bottom layers).
  static constexpr int kAheadRestarts = 1;
  static constexpr std::size_t kNoStop = static_cast<std::size_t>(-1);
  // Commands [ahead_rec.from, ahead_rec.from + ahead_count) of ahead_rec.list, painted into
  // `ahead` for a frame of ahead_w x ahead_h; none past ahead_stop.
  TexturePtr ahead;
  int ahead_w = 0, ahead_h = 0;
  PaintedFrom ahead_rec;
  std::vector<CmdKey> coming_keys;
  std::vector<SDL_Rect> coming_pieces;
  std::size_t ahead_count = 0, ahead_stop = kNoStop;
  int ahead_restarts = 0;
  bool ahead_is_base = false;   // what is painted ahead is the kept layer's base, not a coming scene
  bool ahead_finished = false;  // see coming_painted()
  // The list painted ahead from the frame before (to see what moves in it).
  PaintedFrom steady_rec;
  bool have_steady = false;
  bool ahead_moved = false;     // what was painted ahead stops short where something moved
  bool ahead_as_frame = false;  // painted ahead as a whole frame (see adopt_ahead_frame)
  DrawList ahead_src;
  // ---- the layer with a hole (sdl_cutout.cpp) ----
  // Commands from `begin` to `end` that open and close every clip and mask they hold; the pixels
  // they can touch, and what they cost.
  struct Unit {
    std::size_t begin = 0, end = 0;
    SDL_Rect box{0, 0, 0, 0};
    double area = 0.0;
  };
  static void make_units(const std::vector<CmdKey>& k, std::size_t from, std::size_t n,
                         std::vector<Unit>& out);
  static bool same_unit(const DrawList& a, const std::vector<CmdKey>& ka, const Unit& ua, const DrawList& b,
                        const std::vector<CmdKey>& kb, const Unit& ub);
  // Paints the frame on the layer with a hole, making it when that is worth it; false when the
  // frame is better painted on the kept layer (nothing painted then).
  bool paint_cut(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                 std::size_t from, int out_w, int out_h);
  // A new kept layer holding commands [from, end) of this frame's list, made from the layer with
  // a hole when that holds this frame and nothing above `end`: a copy of it, and the loose units
  // below `end` painted on top. False (nothing painted) when it cannot be.
  bool layer_from_cut(const DrawList& list, const Xform& xf, const SDL_Rect& base_clip, std::size_t end);
  void paint_on_cut(const DrawList& list, const Xform& xf, SDL_Texture* into, const SDL_Rect& base_clip,
                    const SDL_Rect* copy, std::size_t end);
  std::vector<Unit> units, prev_units, cut_units;
  std::vector<char> loose, cut_in;  // per unit: painted each frame / held by the texture
  TexturePtr cut;
  int cut_w = 0, cut_h = 0;
  DrawList cut_list;
  std::vector<CmdKey> cut_keys;
  std::size_t cut_from = 0;
  Xform cut_xf{};
  SDL_Rect cut_clip{0, 0, 0, 0};
  bool cut_ok = false;
  // One that did not stand a single frame is not made again for this many frames.
  static constexpr int kCutWait = 30;
  int cut_wait = 0;
  bool cut_short = false;  // made and not used yet
  bool cut_fits = false;   // it holds this frame's list (units and loose as worked out for it)

  // ---- the kept frame (sdl_layers.cpp) ----
  // The rectangles (at most kPatches) holding every pixel that differs between the frame before
  // and `list`, into `patches`; false when the difference is not small or cannot be told safely.
  // `keys` are the list's, `from` its first command not covered; the frame before is prev_rec.list.
  bool find_patches(const DrawList& list, std::size_t from);
  static constexpr std::size_t kPatches = 4;
  // The commands that changed are found by aligning the two lists when they differ in at most
  // this many pairs of commands (past the same first and last ones).
  static constexpr std::size_t kAlignCells = 128 * 128;
  std::vector<std::uint16_t> align;
  std::vector<char> kept_now, kept_before, paired_now;
  std::vector<SDL_Rect> clip_boxes;
  // The boxes of the quads of commands made of several (keys_pieces for `keys`, prev_pieces for
  // prev_rec.keys), for commands of at most this many quads.
  static constexpr std::size_t kPieceBoxes = 64;
  std::vector<SDL_Rect> keys_pieces, prev_pieces;
  // Two patches are painted as one when their union adds at most a quarter of their pixels and
  // this many more (each patch goes through the whole list once).
  static constexpr double kPatchSlack = 64.0 * 64.0;
  // Above this share of the view changed, the frame is painted whole.
  static constexpr double kPatchShare = 0.5;
  std::vector<SDL_Rect> patches;
  TexturePtr whole;  // the frame before, as painted, when whole_ok
  int whole_w = 0, whole_h = 0;
  bool whole_ok = false;

  // ---- a screen that keeps its pixels ----
  // Many platforms hand a fresh screen to each frame, but some keep the last one's pixels: there
  // a frame copied out of the kept frame need only copy what changed, not every pixel (on a GPU
  // that is the processor, a copy of the screen costs as much as a third of a frame). Whether the
  // screen keeps them is checked as frames go: one pixel of a frame, in the middle of the view, is
  // changed by one step of blue (nobody sees it), and the next frame looks whether it is still so.
  // Three checks in a row must find it kept, and it is checked again every two seconds and after
  // the window was uncovered or changed; one check that does not find it stops the partial copies
  // for good.
  // Reads the pixel marked by the frame before, if any; false when it was not kept.
  bool check_screen();
  // Marks the pixel, when a check is due.
  void mark_screen(const SDL_Rect& base_clip);
  // The screen's pixel at mark_at, as 0xRRGGBB; false if it cannot be read.
  bool screen_pixel(Uint32& rgb);
  static constexpr int kScreenProofs = 3;
  static constexpr int kScreenRecheckFrames = 120;
  bool screen_holds = false;  // the screen holds the kept frame as last copied out, darkened by:
  Uint8 screen_veil = 255;
  SDL_Rect screen_clip{0, 0, 0, 0};
  int screen_proofs = 0;
  bool screen_forgets = false;
  int frames_since_check = 0;
  bool screen_marked = false;
  SDL_Rect mark_at{0, 0, 1, 1};
  Uint32 mark_value = 0;           // 0xRRGGBB
  const SDL_Rect* only = nullptr;  // paint_cmds draws only what touches this rectangle

  // ---- a fade through black without blending the screen (sdl_painter.cpp) ----
  // Finds the veil of `list` (DrawCmd::veil) at or after `from`: the commands before it are then
  // drawn darkened to veil_level / 255 and the veil itself is left out. False (and no veil) when
  // there is none, or on the software renderer (there the veil is blended).
  bool find_veil(const DrawList& list, std::size_t from);
  void drop_veil() { veil_at = kNoVeil; }
  // Whether command `c` of `list` is a veil as the stage makes it (one plain black quad, the same
  // alpha at every corner), and how bright it leaves what is beneath.
  static bool plain_veil(const DrawList& list, const DrawCmd& c, Uint8& level);
  // Through a GPU a veil on top of all (the last command) is taken off the list the frame is
  // worked out from: the kept frame holds the scene as it is, and is darkened as it is copied
  // out. Whether `list` ends in one, and how bright it leaves what is beneath.
  static bool top_veil(const DrawList& list, Uint8& level);
  // `list` without its last command (into unveiled_list).
  const DrawList& without_top(const DrawList& list);
  // Commands [from, at) of `list` are to be drawn darkened to `level` / 255, unless added light
  // is among them (false, and no veil: it is not darkened the same way where it saturates).
  bool darken_below(const DrawList& list, std::size_t from, std::size_t at, Uint8 level);
  DrawList unveiled_list;
  static constexpr std::size_t kNoVeil = static_cast<std::size_t>(-1);
  std::size_t veil_at = kNoVeil;
  Uint8 veil_level = 255;
  Uint8 dim = 255;  // for the command being painted

  // ---- masks and render targets (sdl_masks.cpp) ----
  TexturePtr take_target(int w, int h);
  void give_back(TexturePtr t);
  void mask_begin();
  void mask_content(float threshold);
  void mask_end();
  void combine(MaskLevel& m);

  // SDL 2.26's software renderer reads outside its buffers when it fills a tall triangle from
  // a tall picture (its fixed-point sums overflow; a 640 x 1136 background turned by a few
  // degrees is enough). There every triangle is cut into pieces no wider or taller than this,
  // and rectangles take its copy path instead (which is also far faster).
  static constexpr float kSoftwarePiece = 192.0f;
  std::vector<SDL_Vertex> pieces;  // emit_triangle's cut triangle

  SDL_Renderer* renderer;
  Pictures& pictures;
  TextCache& text;
  bool custom_blend_ok = false;
  bool software = false;      // SDL's software renderer: see emit_triangle
  bool on_processor = false;  // see set_on_processor()
  int coming_frames = 0;      // see set_coming_frames()
  SDL_BlendMode mask_blend = SDL_BLENDMODE_INVALID;

  std::vector<SDL_Vertex> batch;
  std::vector<SDL_Vertex> scratch;
  std::vector<SDL_Vertex> crop_work;  // crop_uvs()'s
  SDL_Texture* batch_texture = nullptr;
  SDL_BlendMode batch_blend = SDL_BLENDMODE_BLEND;
  SDL_Texture* target = nullptr;
  int target_w = 0, target_h = 0;
  std::vector<SDL_Rect> clips;
  std::vector<MaskLevel> masks;
  std::vector<TexturePtr> target_pool;
  TexturePtr combine_texture;
  int combine_w = 0, combine_h = 0;
  std::vector<Uint32> stencil_pixels, content_pixels;

  // The kept layer: commands [layer_rec.from, layer_rec.from + layer_count) of layer_rec.list,
  // painted into `layer` for a frame of layer_w x layer_h.
  bool saving = true;
  std::uint64_t canvas_generation = 1;
  TexturePtr layer;
  int layer_w = 0, layer_h = 0;
  PaintedFrom layer_rec;
  std::size_t layer_count = 0;
  // The frame before, to see what stays the same.
  PaintedFrom prev_rec;
  std::vector<CmdKey> keys;
  int prev_w = 0, prev_h = 0;
  bool have_prev = false;
  bool prev_settled = false;  // the frame before had commands in common with its own before
  // Where the frame before was painted (its list and keys set apart).
  void note_prev_frame(std::size_t from, const Xform& xf, const SDL_Rect& clip, int w, int h) {
    prev_rec.at(from, xf, clip);
    prev_w = w;
    prev_h = h;
    have_prev = true;
  }
  LayerStats stats;
};

}  // namespace eng::sdl
