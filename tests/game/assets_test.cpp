// The asset catalogue against the code and against the generated files: every file name the game
// code writes must be in resources/catalogue.txt, and the build must have made every catalogue
// entry as a file of the right kind (and, for pictures, the right size).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/files.h"

namespace fs = std::filesystem;

namespace {

struct CatalogueEntry {
  std::string kind;
  std::string name;
  int width = 0;
  int height = 0;
  int line = 0;
  std::string pixels;  // pixels=WxH, when the file has fewer pixels than it is laid out at
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Words of a catalogue line; double quotes group words (a file name may contain spaces).
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

const std::vector<CatalogueEntry>& catalogue() {
  static const std::vector<CatalogueEntry> entries = [] {
    std::vector<CatalogueEntry> out;
    std::istringstream in(slurp(fs::path(TB_SOURCE_DIR) / "resources" / "catalogue.txt"));
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
      ++no;
      auto w = words_of(line);
      if (w.size() < 2 || w[0][0] == '#') continue;
      CatalogueEntry e{w[0], w[1], 0, 0, no, ""};
      if (e.kind == "picture" && w.size() > 2) std::sscanf(w[2].c_str(), "%dx%d", &e.width, &e.height);
      for (const auto& word : w)
        if (word.rfind("pixels=", 0) == 0) e.pixels = word.substr(7);
      out.push_back(e);
    }
    return out;
  }();
  return entries;
}

std::set<std::string> catalogue_names() {
  std::set<std::string> names;
  for (const auto& e : catalogue()) names.insert(e.name);
  return names;
}

struct Literal {
  std::string text;
  std::string file;
  int line = 0;
  size_t offset = 0;
};

// String literals of the game sources, with comments stripped so a file name in a comment
// does not count.
std::vector<Literal> literals_in(const fs::path& file) {
  std::string src = slurp(file);
  std::vector<Literal> out;
  int line = 1;
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      size_t end = src.find("*/", i + 2);
      for (size_t k = i; k < std::min(end, src.size()); ++k)
        if (src[k] == '\n') ++line;
      i = end == std::string::npos ? src.size() : end + 1;
    } else if (c == '\'') {
      // Character literal: skip it so a quote character does not start a string.
      size_t k = i + 1;
      while (k < src.size() && src[k] != '\'' && src[k] != '\n') k += src[k] == '\\' ? 2 : 1;
      i = k;
    } else if (c == '"') {
      std::string text;
      size_t k = i + 1;
      for (; k < src.size() && src[k] != '"' && src[k] != '\n'; ++k) {
        if (src[k] == '\\' && k + 1 < src.size()) ++k;
        text += src[k];
      }
      out.push_back({text, file.string(), line, i});
      i = k;
    }
  }
  return out;
}

bool names_an_asset(const std::string& s) {
  static const std::regex ext(R"(.+\.(png|mp3|plist|ttf|TTF|otf|wav))");
  return std::regex_match(s, ext) && s.find('/') == std::string::npos;
}

// "WKP_BlanketAnim_%d.png" -> regex WKP_BlanketAnim_[0-9]+\.png; %s matches anything.
std::regex format_to_regex(const std::string& fmt) {
  std::string re;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      char f = fmt[++i];
      re += f == 'd' || f == 'i' ? "[0-9]+" : f == '%' ? "%" : ".*";
    } else {
      if (std::string(".^$|()[]{}*+?\\").find(fmt[i]) != std::string::npos) re += '\\';
      re += fmt[i];
    }
  }
  return std::regex(re);
}

std::vector<fs::path> game_sources() {
  std::vector<fs::path> out;
  for (const char* dir : {"app", "bridge", "screens", "kit", "levels", "minigames"}) {
    fs::path root = fs::path(TB_SOURCE_DIR) / dir;
    if (!fs::exists(root)) continue;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
      auto ext = f.path().extension().string();
      if (f.is_regular_file() && (ext == ".cpp" || ext == ".h")) out.push_back(f.path());
    }
  }
  return out;
}

// A "%d" literal formatted with the variable of the loop around it ("for (int i = 1; i <= 6; ++i)
// ... format("X_%d.png", i)") names every number of the loop; other families only have to exist.
bool loop_range_for(const std::string& src, const Literal& lit, int* lo, int* hi) {
  size_t after = src.find('"', lit.offset + 1);
  static const std::regex arg(R"(^"\s*,\s*(\w+)\s*\))");
  std::smatch a;
  std::string tail = src.substr(after, 80);
  if (!std::regex_search(tail, a, arg)) return false;
  size_t from = lit.offset > 800 ? lit.offset - 800 : 0;
  std::string window = src.substr(from, lit.offset - from);
  static const std::regex loop(R"(for\s*\(\s*int\s+(\w+)\s*=\s*(-?\d+)\s*;\s*\1\s*(<=|<)\s*(-?\d+)\s*;)");
  for (auto it = std::sregex_iterator(window.begin(), window.end(), loop); it != std::sregex_iterator();
       ++it) {
    const auto& m = *it;
    if (m[1] != a[1]) continue;
    // Still inside that loop: more braces opened than closed since its header.
    int depth = 0;
    for (size_t k = m.position() + m.length(); k < window.size(); ++k)
      depth += window[k] == '{' ? 1 : window[k] == '}' ? -1 : 0;
    if (depth <= 0) continue;
    *lo = std::stoi(m[2]);
    *hi = std::stoi(m[4]) - (m[3] == "<" ? 1 : 0);
    return *hi >= *lo && *hi - *lo < 200;
  }
  return false;
}

TEST(Assets, EveryNameTheCodeUsesIsInTheCatalogue) {
  const auto names = catalogue_names();
  ASSERT_GT(names.size(), 100u) << "resources/catalogue.txt did not parse";
  std::vector<std::string> missing;
  int checked = 0;
  for (const auto& file : game_sources()) {
    std::string src = slurp(file);
    for (const auto& lit : literals_in(file)) {
      if (!names_an_asset(lit.text)) continue;
      std::string where = fs::relative(lit.file, TB_SOURCE_DIR).string() + ":" + std::to_string(lit.line);
      ++checked;
      if (lit.text.find('%') == std::string::npos) {
        if (!names.count(lit.text)) missing.push_back(where + " \"" + lit.text + "\"");
        continue;
      }
      // A numbered family: every number of an enclosing loop, or else at least one entry.
      std::regex re = format_to_regex(lit.text);
      int lo = 0, hi = 0;
      bool single =
          std::count(lit.text.begin(), lit.text.end(), '%') == 1 && lit.text.find("%d") != std::string::npos;
      if (single && lit.text.rfind("%d", 0) != 0 && loop_range_for(src, lit, &lo, &hi)) {
        for (int n = lo; n <= hi; ++n) {
          char buf[256];
          std::snprintf(buf, sizeof buf, lit.text.c_str(), n);
          if (!names.count(buf)) missing.push_back(where + " \"" + buf + "\" (from \"" + lit.text + "\")");
        }
      } else {
        bool any = false;
        for (const auto& n : names) any = any || std::regex_match(n, re);
        if (!any) missing.push_back(where + " no entry matches \"" + lit.text + "\"");
      }
    }
  }
  // Frame animations name a prefix and a range: "LD_Loading_" 1 to 4 means LD_Loading_1.png ...
  static const std::regex anim(
      R"re((Frame_Animation_WO_SOUND|Reverse_Frame_Animation)\s*\([^;]*?,\s*(\d+)\s*,\s*(\d+)\s*,\s*"([^"]+)")re");
  for (const auto& file : game_sources()) {
    std::string src = slurp(file);
    for (auto it = std::sregex_iterator(src.begin(), src.end(), anim); it != std::sregex_iterator(); ++it) {
      int first = std::stoi((*it)[2]), last = std::stoi((*it)[3]);
      for (int n = first; n <= last && n - first < 100; ++n) {
        std::string name = (*it)[4].str() + std::to_string(n) + ".png";
        ++checked;
        if (!names.count(name))
          missing.push_back(fs::relative(file, TB_SOURCE_DIR).string() + " frame \"" + name + "\"");
      }
    }
  }
  std::string report;
  for (const auto& m : missing) report += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << checked
                               << " asset names in the code are not in resources/catalogue.txt:" << report;
}

// The first bytes of a file tell what it really is.
std::string sniff(const std::string& bytes) {
  auto starts = [&](const std::string& magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  if (starts("\x89PNG")) return "png";
  if (starts("ID3") || (bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xff &&
                        (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0))
    return "mp3";
  if (starts("OggS")) return "ogg";
  if (starts("RIFF") && bytes.size() > 12 && bytes.compare(8, 4, "WAVE") == 0) return "wav";
  if (starts(std::string("\x00\x01\x00\x00", 4)) || starts("OTTO") || starts("true")) return "font";
  if (bytes.find("<plist") != std::string::npos) return "plist";
  return "unknown";
}

TEST(Assets, TheBuildMadeEveryCatalogueEntry) {
  fs::path dir = TB_ASSET_DIR;
  ASSERT_TRUE(fs::exists(dir)) << dir << " is missing: build the tb_assets target";
  const auto names = catalogue_names();
  std::vector<std::string> problems;
  for (const auto& e : catalogue()) {
    fs::path p = dir / e.name;
    std::string where = "line " + std::to_string(e.line) + " " + e.name + ": ";
    if (!fs::exists(p)) {
      problems.push_back(where + "not generated");
      continue;
    }
    std::string bytes = slurp(p);
    std::string is = sniff(bytes);
    std::string ext = p.extension().string();
    std::string want = ext == ".png"     ? "png"
                       : ext == ".mp3"   ? "mp3"
                       : ext == ".wav"   ? "wav"
                       : ext == ".plist" ? "plist"
                                         : "font";
    // An MP3 name may also hold Ogg Vorbis: the audio layer decodes by content.
    if (is != want && !(want == "mp3" && is == "ogg")) {
      problems.push_back(where + "holds " + is + " data, expected " + want);
      continue;
    }
    if (is == "png") {
      // The catalogue gives the size the game lays the picture out at; pixels= gives fewer
      // pixels for it, and the file says its layout size then. A file may hold only the part
      // that is not clear, and says where it lies in the whole picture.
      auto pixels = eng::png_pixels(bytes);
      std::string problem;
      auto layout = eng::png_layout_size(bytes, &problem);
      auto say = [](std::pair<int, int> s) {
        return std::to_string(s.first) + "x" + std::to_string(s.second);
      };
      std::pair<int, int> want_pixels{e.width, e.height};
      if (!e.pixels.empty()) std::sscanf(e.pixels.c_str(), "%dx%d", &want_pixels.first, &want_pixels.second);
      if (!pixels || !layout) {
        problems.push_back(where + "has no PNG header");
      } else if (*layout != std::make_pair(e.width, e.height) || !problem.empty()) {
        problems.push_back(where + "laid out at " + say(*layout) + ", the catalogue says " +
                           say({e.width, e.height}) + (problem.empty() ? "" : " (" + problem + ")"));
      } else if (*pixels != want_pixels) {
        problems.push_back(where + say(*pixels) + " pixels, the catalogue says " + say(want_pixels));
      }
    }
    if (is == "plist") {
      // The particle's texture must itself be an asset, or the burst draws nothing.
      std::smatch m;
      static const std::regex tex(R"(<key>textureFileName</key>\s*<string>([^<]*)</string>)");
      if (!std::regex_search(bytes, m, tex) || !names.count(m[1]))
        problems.push_back(where + "its texture is not a catalogue picture");
      if (bytes.find("<key>maxParticles</key>") == std::string::npos)
        problems.push_back(where + "has no maxParticles");
    }
    if (bytes.size() < 32) problems.push_back(where + "is nearly empty");
  }
  std::string report;
  for (const auto& m : problems) report += "\n  " + m;
  EXPECT_TRUE(problems.empty()) << problems.size() << " catalogue entries are wrong in " << dir << ":"
                                << report;
}

}  // namespace
