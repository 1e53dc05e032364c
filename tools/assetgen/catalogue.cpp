/*
 * Parses the asset catalogue into entries that the generators read their settings from.
 * parse_catalogue skips blank lines and # lines, lets split_words cut up the rest and checks them;
 * a bad line adds a numbered message to errors and is left out while parsing goes on, so callers
 * must look at errors as well as entries. The getters search params in written order, so the first
 * of a repeated key wins.
 */
#include "catalogue.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

std::string Entry::get(const std::string& key, const std::string& fallback) const {
  for (const auto& [k, v] : params)
    if (k == key) return v;
  return fallback;
}

// Falls back when the value is missing, empty or does not begin with a number. Text after the
// number is ignored: 12px reads as 12.
double Entry::num(const std::string& key, double fallback) const {
  std::string v = get(key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  return end == v.c_str() ? fallback : d;
}

// True also for key= with nothing after it, which num treats as missing.
bool Entry::has(const std::string& key) const {
  for (const auto& kv : params)
    if (kv.first == key) return true;
  return false;
}

const Entry* Catalogue::find(const std::string& name) const {
  for (const auto& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  // any records that a word has begun, so "" yields an empty word while a run of blanks yields
  // none.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

static const std::set<std::string> kKinds = {"picture", "voice", "effect", "music", "particle", "font"};

Catalogue parse_catalogue(const std::string& text) {
  Catalogue cat;
  std::istringstream in(text);
  std::string line;
  std::set<std::string> seen;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    auto words = split_words(line);
    auto fail = [&](const std::string& why) {
      cat.errors.push_back("line " + std::to_string(no) + ": " + why);
    };
    if (words.size() < 2) {
      fail("a kind and a file name are needed");
      continue;
    }
    Entry e;
    e.kind = words[0];
    e.name = words[1];
    e.line = line;
    e.line_no = no;
    if (!kKinds.count(e.kind)) {
      fail("unknown kind '" + e.kind + "'");
      continue;
    }
    if (e.name.find('/') != std::string::npos || e.name.rfind("..", 0) == 0) {
      fail("a file name may not contain a folder: " + e.name);
      continue;
    }
    size_t next = 2;
    if (e.kind == "picture") {
      int w = 0, h = 0;
      char x = 0;
      std::istringstream sz(words.size() > 2 ? words[2] : "");
      if (!(sz >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        fail("picture " + e.name + " needs a size WxH");
        continue;
      }
      e.width = w;
      e.height = h;
      next = 3;
    }
    bool ok = true;
    for (size_t i = next; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      if (eq == std::string::npos || eq == 0) {
        fail("expected key=value, got '" + words[i] + "'");
        ok = false;
        break;
      }
      e.params.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
    }
    if (!ok) continue;
    // Checked last, so a line rejected earlier does not reserve its name.
    if (!seen.insert(e.name).second) {
      fail("duplicate entry " + e.name);
      continue;
    }
    cat.entries.push_back(std::move(e));
  }
  return cat;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace assetgen
