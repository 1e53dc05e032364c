// The start screens and the morning level played at random with a tenth of the pictures, sounds
// and particle files gone, as on a device whose install was cut short: the game keeps running,
// every missing picture and particle file is logged exactly once, and nothing that is there is
// reported missing.
//
// Sounds are taken out as well, so the game meets them missing, but the headless audio only
// records what is asked for and never opens a file; the desktop's mixer audio is the one that
// logs a missing sound (once).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/scene_registry.h"
#include "soak/monkey.h"
#include "support/driver.h"

namespace {

namespace fs = std::filesystem;

struct Removed {
  std::set<std::string> pictures, sounds, particles;
  bool has(const std::string& name) const {
    return pictures.count(name) || sounds.count(name) || particles.count(name);
  }
};

// The assets without a seeded tenth of each kind of file (at least one of each), and without the
// particle file every finished step asks for.
Removed Copy_Without_A_Tenth(const fs::path& from, const fs::path& to, std::uint64_t seed) {
  std::map<std::string, std::vector<std::string>> by_kind;
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
    const std::string ext = e.path().extension().string();
    if (ext == ".png") by_kind["picture"].push_back(name);
    if (ext == ".mp3" || ext == ".wav" || ext == ".ogg") by_kind["sound"].push_back(name);
    if (ext == ".plist") by_kind["particle"].push_back(name);
  }
  soak::Rng rng(seed);
  Removed removed;
  for (auto& [kind, names] : by_kind) {
    std::sort(names.begin(), names.end());
    // A seeded shuffle; its first tenth goes.
    for (std::size_t i = names.size(); i > 1; --i)
      std::swap(names[i - 1], names[rng.below(static_cast<std::uint32_t>(i))]);
    const std::size_t n = std::max<std::size_t>(1, names.size() / 10);
    std::set<std::string>& into = kind == "picture" ? removed.pictures
                                  : kind == "sound" ? removed.sounds
                                                    : removed.particles;
    for (std::size_t i = 0; i < n; ++i) {
      fs::remove(to / names[i]);
      into.insert(names[i]);
    }
  }
  // Always the small burst of a finished step too: the game asks for it again and again.
  if (fs::remove(to / "Tool_Complete.plist")) removed.particles.insert("Tool_Complete.plist");
  return removed;
}

// The file a log line names between double quotes, or "".
std::string Quoted(const std::string& text) {
  const auto a = text.find('"');
  if (a == std::string::npos) return "";
  const auto b = text.find('"', a + 1);
  return b == std::string::npos ? "" : text.substr(a + 1, b - a - 1);
}

bool Says_Missing(const std::string& text) {
  return text.find("missing") != std::string::npos || text.find("not found") != std::string::npos ||
         text.find("unreadable") != std::string::npos || text.find("broken") != std::string::npos;
}

struct Segment {
  const char* name;  // "launch" or a scene entered directly
  int events;
};

TEST(MissingAssets, GameRunsOnAndLogsEachMissingFileOnce) {
  const fs::path built(TB_ASSET_DIR);
  std::error_code ec;
  if (!fs::is_directory(built, ec) || fs::is_empty(built, ec))
    GTEST_SKIP() << "no generated assets in " << built;
  const fs::path copy = fs::temp_directory_path() / ("tobrella-missing-assets-" + std::to_string(::getpid()));
  fs::remove_all(copy, ec);
  const Removed removed = Copy_Without_A_Tenth(built, copy, 20240611);
  ASSERT_FALSE(removed.pictures.empty());
  ASSERT_FALSE(removed.particles.empty());

  const Segment segments[] = {
      {"launch", 400},          {"WakeUp_View", 300},   {"Bathroom_View", 300},
      {"Toiletzoom_View", 200}, {"Washzoom_View", 200}, {"Bathzoom_View", 200},
  };
  std::set<std::string> logged_anywhere;
  std::uint64_t seed = 1;
  for (const Segment& s : segments) {
    SCOPED_TRACE(s.name);
    if (std::string(s.name) != "launch" && !Has_Scene(s.name)) continue;
    soak::Monkey monkey(seed++);
    int done = 0;
    while (done < s.events) {
      // A fresh game each time the child leaves it through the title screen's exit popup.
      Driver::Options o;
      o.extra_resource_paths = {copy.string()};
      o.built_assets = false;
      o.seed = static_cast<std::uint32_t>(seed);
      Driver d(o);
      if (std::string(s.name) == "launch") {
        ASSERT_TRUE(d.launch());
      } else {
        d.start(s.name);
      }
      bool ended = false;
      const soak::Monkey::Step step = [&] {
        d.step();
        EXPECT_GT(d.stage().depth(), 0u);
        ended = d.stage().ended();
        return !ended;
      };
      for (; done < s.events && !ended; ++done) monkey.act(d, step);
      ASSERT_NE(d.top(), nullptr);

      std::map<std::string, int> times;
      for (const Driver::LogLine& line : d.logs()) {
        if (!Says_Missing(line.text)) continue;
        const std::string file = Quoted(line.text);
        if (file.empty()) continue;
        ++times[file];
        EXPECT_TRUE(removed.has(file)) << "reported missing but there: " << line.text;
      }
      for (const auto& [file, n] : times) {
        EXPECT_EQ(n, 1) << file << " logged " << n << " times";
        logged_anywhere.insert(file);
      }
    }
  }
  // The runs did meet missing files of both kinds that can be seen.
  auto met = [&](const std::set<std::string>& kind) {
    return std::any_of(kind.begin(), kind.end(),
                       [&](const std::string& f) { return logged_anywhere.count(f) > 0; });
  };
  EXPECT_TRUE(met(removed.pictures));
  EXPECT_TRUE(met(removed.particles));
  fs::remove_all(copy, ec);
}

}  // namespace
