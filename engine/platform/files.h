#pragma once
// The game's files, read as bytes through a file source. A host hands the engine its source: a
// list of folders on the desktop today; an archive, a browser's preloaded files or a phone's
// asset manager implement the same interface. Names are the ones the game uses ("LD_BG.png",
// "fonts/x.ttf"); nothing above the source knows where or how they are stored.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class FileSource {
 public:
  virtual ~FileSource() = default;
  // The whole file, or nullopt when there is no such file or it cannot be read.
  virtual std::optional<std::string> read(const std::string& name) const = 0;
  virtual bool exists(const std::string& name) const = 0;
  // At most the first `n` bytes (picture headers). The default reads the whole file.
  virtual std::optional<std::string> read_head(const std::string& name, std::size_t n) const;
  // Where the file lies in a file system, for a platform whose own loaders open files by path
  // (a browser page's fonts and sounds); nullopt when it is not in one.
  virtual std::optional<std::string> path_of(const std::string& name) const {
    (void)name;
    return std::nullopt;
  }
};

// Folders searched in order; a name starting with '/' is taken as a full path.
class FolderSource : public FileSource {
 public:
  FolderSource() = default;
  explicit FolderSource(const std::vector<std::string>& dirs);
  void add_folder(const std::string& dir);
  const std::vector<std::string>& folders() const { return folders_; }
  // Full path of `name` in the first folder that has it.
  std::optional<std::string> find(const std::string& name) const;

  std::optional<std::string> read(const std::string& name) const override;
  bool exists(const std::string& name) const override { return find(name).has_value(); }
  std::optional<std::string> read_head(const std::string& name, std::size_t n) const override;
  std::optional<std::string> path_of(const std::string& name) const override { return find(name); }

 private:
  std::vector<std::string> folders_;
};

// The engine's view of the files: pictures the game made while running (a particle file's
// embedded texture, decoded) first, then the host's source.
class Files : public FileSource {
 public:
  explicit Files(std::shared_ptr<const FileSource> source = nullptr) : source_(std::move(source)) {}
  const FileSource* source() const { return source_.get(); }

  // Adds (or replaces) a file held in memory.
  void add_memory_file(const std::string& name, std::string bytes) { memory_[name] = std::move(bytes); }
  bool in_memory(const std::string& name) const { return memory_.count(name) > 0; }

  std::optional<std::string> read(const std::string& name) const override;
  bool exists(const std::string& name) const override;
  std::optional<std::string> read_head(const std::string& name, std::size_t n) const override;
  std::optional<std::string> path_of(const std::string& name) const override {
    if (memory_.count(name)) return std::nullopt;
    return source_ ? source_->path_of(name) : std::nullopt;
  }

 private:
  std::shared_ptr<const FileSource> source_;
  std::map<std::string, std::string> memory_;
};

// Width and height in pixels from the start of a PNG file (its first 24 bytes are enough);
// nullopt if it is not a PNG.
std::optional<std::pair<int, int>> png_size(std::string_view head);

// A picture much larger than the screen ever shows it (a painting page) may be stored with fewer
// pixels than the size it is laid out at: a "tbSz" chunk right after the PNG header then gives
// that size (two big-endian 32-bit numbers, as a picture stored at full size would have pixels).
// The size to lay a picture out at: that chunk's, else its pixels (the whole picture's, below).
// `problem` says why a chunk that is there was not taken (the pixel size is given then). Nullopt
// if it is not a PNG.
std::optional<std::pair<int, int>> png_layout_size(std::string_view head, std::string* problem = nullptr);
// The bytes to read for the functions here: the header and our two chunks.
inline constexpr std::size_t kPngHeadBytes = 81;
// The "tbSz" chunk for a picture laid out at w x h, to go right after the header (what a
// generator writes).
std::string png_layout_chunk(int w, int h);

// A picture with wide see-through margins may be stored as only the part that is not clear: a
// "tbAt" chunk after the header (after "tbSz" when both are there) gives the whole picture's size
// in pixels and where the stored w x h pixels lie in it (four big-endian 32-bit numbers: whole
// width, whole height, x, y from the top left). Everything round them is fully transparent.
struct PngPart {
  int whole_w = 0, whole_h = 0;
  int x = 0, y = 0, w = 0, h = 0;
};
// The part a file holds; nullopt when it holds the whole picture, or the chunk is damaged or does
// not fit its pixels (`problem` then says so, and the file is taken as the whole picture).
std::optional<PngPart> png_part(std::string_view head, std::string* problem = nullptr);
std::string png_part_chunk(const PngPart& part);
// The whole picture's pixels (RGBA, whole_w x whole_h, clear round the part) from the part's
// tightly packed RGBA pixels.
std::vector<std::uint8_t> place_part(const std::uint8_t* pixels, const PngPart& part);
// Whether keeping only a part of `shows` of a picture's `all` pixels saves a good deal: a tenth of
// it and 128 x 128 pixels (what the generator stores as a part, what a GPU holds of a picture).
inline bool part_worth_keeping(std::int64_t all, std::int64_t shows) {
  return all - shows >= 128 * 128 && shows * 10 <= all * 9;
}
// The whole picture's size in pixels: the part's whole size, else the file's.
std::optional<std::pair<int, int>> png_pixels(std::string_view head);

// The most pixels a picture may have to be decoded (4096 x 4096, 64 MB as RGBA). A broken or
// hostile file of a few bytes can claim far more in its header; every decoder asks first.
inline constexpr std::uint64_t kPicturePixelBudget = 4096ull * 4096ull;
bool within_picture_budget(std::uint64_t w, std::uint64_t h);
// Whether the PNG header in `head` (a file's first bytes) claims more pixels than the budget (as
// the whole picture, for a file that holds a part).
// Nothing is decoded; what is not a PNG gives false (its decoder decides).
bool png_over_budget(std::string_view head);
// The line logged for a picture that is not drawn: why, in words, and that a placeholder shows.
std::string unusable_picture_text(const std::string& name, std::string_view head);
std::string unusable_picture_text(const FileSource& files, const std::string& name);

}  // namespace eng
