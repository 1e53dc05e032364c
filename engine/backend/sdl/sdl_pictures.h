#pragma once
// Reading pictures for the SDL backend: a file decoded into a surface in a pixel format the
// renderer takes as it is, made smaller first when it is drawn much smaller than it is, and two threads that
// read the pictures a scene is about to show while the frames go on. Only surfaces are made here (never
// textures), so this may run on any thread.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/backend/sdl/sdl_handles.h"
#include "engine/backend/sdl/sdl_memory.h"

namespace eng::sdl {

struct DecodedPicture {
  SurfacePtr surface;  // null: unreadable
  bool opaque = false;
  // The pixels that are not fully transparent, and one more all round (clipped to the picture);
  // empty when all of it is.
  SDL_Rect visible{0, 0, 0, 0};
  bool shrunk = false;  // kept at fewer pixels than the file has
  int w = 0, h = 0;     // its size as kept
  // The part of it the surface holds: all of it, or (when asked to crop) only what shows of a
  // picture with wide see-through margins.
  SDL_Rect held{0, 0, 0, 0};
  // When not empty, the surface holds only this part of `held` and all the rest is clear (a file
  // that stores only the part that shows, read for a texture that is made clear and whole).
  SDL_Rect part{0, 0, 0, 0};
  std::string error;
  // For a big picture read ahead for the software renderer: the memory its texture's pixels will
  // take, its pages touched on the reader's thread (see ReadyBlock).
  ReadyBlock texture_memory;
};

// What a decoded picture is for: its pixels as they are in the whole picture; a texture of the
// software renderer, for which a file holding only the part of a picture that shows may come back
// as just that part (see `part`), to be put in a whole, clear texture; or a texture through a
// GPU, which keeps only the part that shows of a picture whose see-through margins are wide.
enum class PictureFor { Pixels, Texture, GpuTexture };

// Decodes a picture file's `bytes` for `use`; when `max_w` and `max_h` are positive and the
// picture is more than that, it is scaled down (smoothly) to fit within them, keeping its shape.
DecodedPicture decode_picture(const std::string& bytes, int max_w, int max_h,
                              PictureFor use = PictureFor::Pixels);

class PictureReader {
 public:
  // Pictures read and not taken yet are held up to about this many bytes (their pixels and the
  // memory made ready for their textures): past it the threads wait for some to be taken before
  // they read more. A scene of big pictures read all at once would hold each of them twice or
  // three times over until it is a texture; this is a few frames' worth of uploading.
  static constexpr std::size_t kReadyBytes = 8u << 20;

  // Pictures are read for `use` (see decode_picture), `ready_bytes` of them held (see above).
  explicit PictureReader(int threads = 2, PictureFor use = PictureFor::Texture,
                         std::size_t ready_bytes = kReadyBytes);
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // A picture to read: its name, its file's bytes, and the size to keep it within (see
  // decode_picture).
  struct Job {
    std::string name, bytes;
    int max_w = 0, max_h = 0;
  };
  // Queues pictures, each unless it is queued, being read or read already. All at once: the
  // threads sit below the main thread, so one of them holding the lock can keep the main thread
  // waiting for as long as the other thread's turn on a busy core lasts (4-6 ms were seen on two
  // cores when each picture was queued and a thread woken in turn).
  void add(std::vector<Job> jobs);
  bool has(const std::string& name);
  // Pictures queued, being read, or read and not taken yet.
  std::size_t waiting();
  // Whether it is read already (taking it would not wait).
  bool ready(const std::string& name);
  // The picture once it is read; waits for it if it is queued or being read. Nullopt if it was
  // never added.
  std::optional<DecodedPicture> take(const std::string& name);
  // Bytes of the picture take_ready() would give next (1 for one that could not be read), 0 if
  // none is ready.
  std::size_t next_ready_bytes();
  // A picture read already, if any (in the order they were added).
  std::optional<std::pair<std::string, DecodedPicture>> take_ready();

 private:
  void work();
  // Takes a read picture out of ready_ (the lock held).
  DecodedPicture take_locked(const std::string& name);
  PictureFor use_;
  std::size_t ready_cap_;
  std::size_t ready_bytes_ = 0;  // of the pictures in ready_
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::unordered_set<std::string> busy_;  // queued or being read
  std::unordered_map<std::string, DecodedPicture> ready_;
  std::deque<std::string> ready_order_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace eng::sdl
