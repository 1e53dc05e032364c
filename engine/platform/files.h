#pragma once
// Resource files: a list of folders searched in order for a file name the game uses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Files {
 public:
  void add_search_path(const std::string& dir);
  void clear_search_paths();
  const std::vector<std::string>& search_paths() const { return paths_; }
  // Full path of `name` in the first folder that has it.
  std::optional<std::string> find(const std::string& name) const;
  bool exists(const std::string& name) const { return find(name).has_value(); }
  // Whole file, or nullopt.
  std::optional<std::string> read(const std::string& name) const;

 private:
  std::vector<std::string> paths_;
};

// Reads the width and height from a PNG file header; nullopt if it is not a PNG.
std::optional<std::pair<int, int>> png_size(const std::string& path);

// The most pixels a picture may have to be decoded (4096 x 4096, 64 MB as RGBA). A broken or
// hostile file of a few bytes can claim far more in its header; every decoder asks first.
inline constexpr std::uint64_t kPicturePixelBudget = 4096ull * 4096ull;
bool within_picture_budget(std::uint64_t w, std::uint64_t h);
// Whether the PNG header of `path` claims more pixels than the budget. Nothing is decoded; a file
// that is not a PNG gives false (its decoder decides).
bool png_over_budget(const std::string& path);
// The line logged for a picture that is not drawn: why, in words, and that a placeholder shows.
std::string unusable_picture_text(const std::string& name, const std::string& path);

}  // namespace eng
