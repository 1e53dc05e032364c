#pragma once
// Resource files: a list of folders searched in order for a file name the game uses.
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

}  // namespace eng
