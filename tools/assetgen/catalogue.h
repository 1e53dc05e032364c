#pragma once
// The asset catalogue: one line per file the game loads, with the recipe the generator follows.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct Entry {
  std::string kind;  // picture, voice, effect, music, particle, font
  std::string name;  // file name exactly as the game names it
  int width = 0;     // pictures only
  int height = 0;
  // Recipe keys in the order written; a key may repeat (several overlays on one picture).
  std::vector<std::pair<std::string, std::string>> params;
  std::string line;  // the source line, used as the cache key
  int line_no = 0;

  std::string get(const std::string& key, const std::string& fallback = "") const;
  double num(const std::string& key, double fallback) const;
  bool has(const std::string& key) const;
};

struct Catalogue {
  std::vector<Entry> entries;
  std::vector<std::string> errors;  // "line N: why"
  const Entry* find(const std::string& name) const;
};

// Splits one line into words; double quotes group words and are dropped ("a b" -> a b).
std::vector<std::string> split_words(const std::string& line);
Catalogue parse_catalogue(const std::string& text);
std::optional<std::string> read_file(const std::string& path);

}  // namespace assetgen
