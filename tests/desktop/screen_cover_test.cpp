// Every scene fills the whole screen on the phone and tablet shapes we ship to: the tobrella
// program runs each scene headless on four screen sizes and its screenshots keep the frame's
// alpha, so a pixel that no opaque picture covers (a black band on a real screen) is seen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Shape {
  int w, h;
  const char* what;
};

// The design shape, a 19.5:9 phone, a 4:3 tablet and a 20:9 phone.
const Shape kShapes[] = {
    {640, 1136, "640x1136"}, {1080, 2340, "1080x2340"}, {1536, 2048, "1536x2048"}, {1440, 3200, "1440x3200"}};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs tobrella with `args`; its exit code, stderr into *err.
int run(std::vector<std::string> args, const fs::path& dir, std::string* err) {
  args.insert(args.begin(), TB_TOBRELLA_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string err_file = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("TOBRELLA_ASSETS", TB_ASSET_DIR, 1);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  *err = read(err_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where a screenshot is not fully covered: how many pixels, and the box around them (pixels,
// origin at the top-left).
struct Gap {
  long pixels = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// The software renderer's blending rounds, so a covered pixel can end at 254; the faintest
// picture the game lays over nothing (the popup shade) leaves 200.
Gap uncovered(const eng::Image& im) {
  Gap g;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      if (im.at(x, y)[3] < 250) {
        ++g.pixels;
        g.x0 = std::min(g.x0, x), g.y0 = std::min(g.y0, y);
        g.x1 = std::max(g.x1, x), g.y1 = std::max(g.y1, y);
      }
  return g;
}

class ScreenCover : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tb_cover_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(ScreenCover, NoPartOfTheScreenIsLeftUncovered) {
  const std::string scene = GetParam();
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(scene + " on " + s.what);
    // Once the scene has come in, and again with the leave popup and its shade over it (the
    // back key opens it where the scene has one).
    const fs::path first = dir_ / (scene + "_" + s.what + ".png");
    const fs::path popup = dir_ / (scene + "_" + s.what + "_back.png");
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "wait 4\nshot " << first.string() << "\nback\nwait 1.5\nshot " << popup.string()
                          << "\nquit\n";
    std::string err;
    ASSERT_EQ(
        run({"--headless", "--seed", "3", "--offline", "--shot-alpha", "--device",
             std::to_string(s.w) + "x" + std::to_string(s.h), "--start", scene, "--script", script.string()},
            dir_, &err),
        0)
        << err;
    for (const fs::path& shot : {first, popup}) {
      auto im = eng::load_png(shot.string());
      ASSERT_TRUE(im) << "no screenshot " << shot << "\n" << err;
      ASSERT_EQ(im->w, s.w);
      ASSERT_EQ(im->h, s.h);
      const Gap g = uncovered(*im);
      EXPECT_EQ(g.pixels, 0) << "uncovered from (" << g.x0 << ", " << g.y0 << ") to (" << g.x1 << ", " << g.y1
                             << "), see " << shot;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ScreenCover,
                         ::testing::Values("Loading_Screen", "MainScreen", "LevelScreen", "WakeUp_View",
                                           "Bathroom_View", "Toiletzoom_View", "Washzoom_View",
                                           "Bathzoom_View", "BreakFast_View", "Omlet_View",
                                           "Tost_Making_View", "Sandwich_View", "Coldrink_View", "Redy_View",
                                           "DressUp_View", "BagPacking_View", "Bus_Outside_View",
                                           "Bus_Inside_View", "BusDriving_View", "School_View",
                                           "ClassRoom_View", "Cafeteria", "Juice_View", "Decoration_View",
                                           "Sleeping_View", "Minigame_LevelScreen", "Popit_View",
                                           "Dot_Connect", "MatchPuzzle_View", "FindTheDifferent",
                                           "PaintSelection_View", "PaintView", "FoodCollect_View"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
