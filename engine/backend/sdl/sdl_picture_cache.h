#pragma once
// Picture files as textures: read through the engine's file source, decoded (ahead of time on
// the reader's threads for a coming scene, else on first use), kept while memory allows, and a
// loud placeholder for what is missing.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_pictures.h"
#include "engine/backend/sdl/sdl_screen.h"
#include "engine/core/math.h"

namespace eng {
class FileSource;
}

namespace eng::sdl {

class Pictures {
 public:
  struct Picture {
    TexturePtr texture;            // null = missing or unreadable
    bool opaque = false;           // no pixel lets anything through
    bool one_colour = false;       // opaque, and every pixel the same (a shade, a plain panel)
    SDL_Rect visible{0, 0, 0, 0};  // pixels not fully transparent, and one more all round
    int w = 0, h = 0;              // its size as kept (texture coordinates run over this)
    // The part of it the texture holds: all of it, or through a GPU only what shows of a
    // picture with wide see-through margins (the rest is transparent, see Painter::crop_uvs).
    SDL_Rect held{0, 0, 0, 0};
    bool cropped() const { return held.w != w || held.h != h; }
    std::size_t bytes = 0;
    std::uint64_t last_used = 0;
    std::uint64_t scene = 0;  // the last preload() that named it (or the one in force when loaded)
    bool shrunk = false;      // kept at the size a scene first drew it, smaller than the file
  };

  // Bytes of pictures kept; past it, pictures of scenes gone (not drawn for a second and not
  // named by the latest preload) go, the longest unused first.
  static constexpr std::size_t kPictureBudget = 16u << 20;

  explicit Pictures(SDL_Renderer* r, std::size_t bytes_budget = kPictureBudget);
  // Where pictures are read from; a new source forgets what was loaded.
  void set_files(const FileSource* f);

  // The texture of a picture file, loaded on first use; the placeholder if it cannot be had.
  // `found` is set to the picture's entry when it has a texture, else to null.
  SDL_Texture* texture(const std::string& name, const Picture** found = nullptr);
  SDL_Texture* placeholder_texture();
  // Pixel size from the PNG header, or by decoding other formats; cached.
  std::optional<Size> size(const std::string& name);

  // Pictures a scene is about to show: read on the reader's threads, each no bigger than the
  // screen shows it through `xf` (with a margin for a little growing), unless it is shown
  // nowhere yet.
  void preload(const std::vector<PictureUse>& uses, const Xform& xf);
  // A picture kept at the size its scene first drew it is drawn bigger now (a zoom, a growing
  // popup): it is read again whole, and shown as it is until then.
  void grow(const std::string& name);
  // Pictures read ahead that are not textures yet (those read again whole not counted).
  bool pending() const { return reader && reader->waiting() > growing.size(); }
  // Pictures read ahead become textures here, `budget_ms` milliseconds' worth.
  void upload_ready(double budget_ms);
  // Call once a frame: past the budget, the pictures of scenes gone are let go.
  void end_frame();
  // The renderer lost its textures: everything loads again when next drawn.
  void drop_textures();
  // Lookups that missed (placeholder shown) since start.
  std::size_t missing_count() const { return missing; }
  // Bytes of the pictures held as textures.
  std::size_t bytes_held() const { return picture_bytes; }
  // Whether a picture is held as a texture now.
  bool holds(const std::string& name) const {
    auto it = pictures.find(name);
    return it != pictures.end() && it->second.texture;
  }
  // Whether drawing a picture now takes no reading: it is held, or known to be missing or
  // unreadable (its placeholder shows).
  bool known(const std::string& name) const { return pictures.count(name) > 0; }
  // Whether a picture is being read ahead (queued, being read, or read and not a texture yet).
  bool reading(const std::string& name) const { return reader && reader->has(name); }

 private:
  std::unordered_map<std::string, Picture>::iterator add_picture(const std::string& name, DecodedPicture d,
                                                                 std::uint64_t keep_until);

  std::unordered_set<std::string> growing;  // read again whole (see grow)

  // Through a GPU big textures of pictures let go are kept, up to kSpareBytes, to take the next
  // picture of the same size and pixel format (the next scene's background, most often): filling
  // a texture costs much less than making one of a few megabytes.
  struct Spare {
    TexturePtr texture;
    Uint32 format = 0;
    int w = 0, h = 0;
  };
  static constexpr std::size_t kSpareBytes = 12u << 20;
  void keep_spare(TexturePtr t);
  // A spare filled with the surface's pixels, or null when none fits.
  TexturePtr take_spare(const SDL_Surface& s);
  std::vector<Spare> spares;  // the newest first

  // A picture read ahead is kept this many frames even if not drawn yet.
  static constexpr std::uint64_t kPreloadGrace = 180;
  // Pictures of this many pixels or more (1 MB) are kept at the size they are drawn (and a
  // quarter) when that is at most four fifths of theirs.
  static constexpr std::int64_t kShrinkPixels = 512 * 512;
  // Through a GPU a picture with wide see-through margins is held without them (see
  // decode_picture); not in the software renderer: its copies read the picture's own pixels.
  PictureFor texture_use = PictureFor::Texture;
  std::vector<Uint32> own_formats;  // the texture formats the renderer holds as they are

  SDL_Renderer* renderer;
  std::size_t budget;
  const FileSource* files = nullptr;
  std::unique_ptr<PictureReader> reader;
  std::unordered_map<std::string, Picture> pictures;
  std::size_t picture_bytes = 0;
  double upload_ms_per_byte = 1.0 / (1u << 20);  // learnt as pictures are uploaded
  std::uint64_t frame = 0;
  std::uint64_t scene = 0;  // preload() calls so far
  std::unordered_map<std::string, std::optional<Size>> picture_sizes;
  TexturePtr placeholder;
  std::size_t missing = 0;
};

}  // namespace eng::sdl
