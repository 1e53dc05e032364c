// The tobrella program run headless, as a tester runs it: scripts drive the game, the events
// file tells what happened, a recording replays to the same events, step for step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

// The value of a top-level string or number field of a one-line JSON object (enough for our
// own events file, whose values never contain the quote that ends them).
std::string field(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  auto at = json.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  if (json[at] == '"') {
    auto end = json.find('"', at + 1);
    return json.substr(at + 1, end - at - 1);
  }
  auto end = json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tb_program_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Runs tobrella with `args`; returns its exit code, stderr into err_.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), TB_TOBRELLA_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err_file = (dir_ / "stderr.txt").string();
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
    err_ = read(err_file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Plays `script` headless with the usual options; returns the events file's lines.
  std::vector<std::string> play(const std::string& name, const std::string& script,
                                std::vector<std::string> extra = {}) {
    write(dir_ / (name + ".txt"), script);
    std::vector<std::string> args = {"--headless",
                                     "--seed",
                                     "7",
                                     "--script",
                                     (dir_ / (name + ".txt")).string(),
                                     "--events",
                                     (dir_ / (name + ".jsonl")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(run(args), 0) << err_;
    return lines(read(dir_ / (name + ".jsonl")));
  }

  fs::path dir_;
  std::string err_;
};

TEST_F(Program, AScriptPlaysFromTheLoadingScreenIntoALevelAndTheEventsTellTheStory) {
  // Loading screen for 5 s, the title screen (its play button sits at (150, 80)), the level map
  // with the wake-up level put first by the host's level order, the wake-up scene.
  const auto ev = play("to_level",
                       "wait 9   # the title has settled\n"
                       "tap 150 80\n"
                       "wait 3\n"
                       "tap 226 880  # the first thumbnail of the map hangs below its slot at y 993\n"
                       "wait 2\n"
                       "quit\n",
                       {"--level-order", "9,1,2,3,4,5,6,7,8"});
  ASSERT_FALSE(ev.empty());
  std::vector<std::string> scenes;
  std::vector<long> taps;
  long main_at = -1, map_at = -1, level_at = -1, alarm_at = -1;
  std::vector<long> sparkles;
  bool music = false, order_asked = false;
  for (const std::string& e : ev) {
    ASSERT_FALSE(field(e, "t").empty()) << e;
    const long step = std::stol(field(e, "step"));
    const std::string kind = field(e, "kind");
    const std::string cls = field(e, "class");
    if (kind == "scene") {
      scenes.push_back(field(e, "op") + " " + cls);
      if (cls == "MainScreen") main_at = step;
      if (cls == "LevelScreen") map_at = step;
      if (cls == "WakeUp_View") level_at = step;
    } else if (kind == "music") {
      music = field(e, "file") == "MainBgSound.mp3" && field(e, "loop") == "true";
    } else if (kind == "touch" && field(e, "phase") == "began") {
      taps.push_back(step);
    } else if (kind == "sound" && field(e, "file") == "Sparkle.mp3") {
      sparkles.push_back(step);
    } else if (kind == "sound" && field(e, "file") == "AlarmSound.mp3" && alarm_at < 0) {
      alarm_at = step;
    } else if (kind == "host" && field(e, "method") == "Show_Level_call") {
      order_asked = e.find("\"result\":\"9,1,2,3,4,5,6,7,8\"") != std::string::npos;
    }
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"run Loading_Screen", "replace MainScreen",
                                              "replace LevelScreen", "replace WakeUp_View"}));
  EXPECT_TRUE(music);
  EXPECT_TRUE(order_asked);
  EXPECT_EQ(main_at, 300);  // exactly 5 s of loading
  // Each tap lands in the step after its wait; the play button sparkles as the finger touches it,
  // the thumbnail (a button) as the finger lifts, one step later.
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0], 9 * 60 + 1);
  EXPECT_EQ(taps[1], taps[0] + 1 + 3 * 60);
  EXPECT_EQ(sparkles, (std::vector<long>{taps[0], taps[1] + 1}));
  EXPECT_GT(map_at, taps[0]);
  EXPECT_LT(map_at, taps[1]);
  EXPECT_EQ(level_at, sparkles[1] + 60);  // the map waits a second before it hands over
  EXPECT_GT(alarm_at, level_at);          // the alarm clock rings in the wake-up scene
  EXPECT_LE(std::stol(field(ev.back(), "step")), taps[1] + 1 + 2 * 60);
}

TEST_F(Program, ARecordedSessionReplaysToTheSameEventsStepForStep) {
  // Taps, a drag and the back key over the title screen and the map, recorded as they are fed.
  const std::string rec = (dir_ / "session.rec").string();
  const auto first = play("original",
                          "wait 8.5\n"
                          "drag 100 900 500 300 0.7\n"
                          "tap 150 80\n"
                          "wait 2.25\n"
                          "down 320 568\n"
                          "move 330 560\n"
                          "wait 0.1\n"
                          "up 333.3333 561.25\n"
                          "back\n"
                          "wait 1.5\n",
                          {"--record", rec});
  ASSERT_FALSE(first.empty());
  const auto replay = play("replay", read(rec));
  EXPECT_EQ(replay, first);
  // The recording is a plain script of low-level inputs.
  const std::string text = read(rec);
  EXPECT_NE(text.find("\ndown 100 900\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nback\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nquit\n"), std::string::npos) << text;
}

TEST_F(Program, ABadScriptLineStopsTheProgramWithItsLineNumber) {
  write(dir_ / "bad.txt", "wait 1\n# fine so far\ntap 10\nwait 1\n");
  EXPECT_EQ(run({"--headless", "--script", (dir_ / "bad.txt").string()}), 2);
  EXPECT_NE(err_.find("line 3"), std::string::npos) << err_;
  EXPECT_NE(err_.find("tap X Y"), std::string::npos) << err_;

  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--headless", "--script", (dir_ / "missing.txt").string()}, "cannot read script"},
      {{"--bogus"}, "unknown option"},
      {{"--device", "12"}, "--device"},
      {{"--ads", "sometimes"}, "--ads"},
      {{"--seed", "-4"}, "--seed"},
      {{"--headless", "--start", "No_Such_Scene"}, "no scene"},
      {{"--headless", "--script", dir_.string()}, "is a folder"},
      {{"--headless", "--script", (dir_ / "shot.txt").string()}, "line 2: no folder"},
      {{"--headless", "--script", (dir_ / "long.txt").string()}, "too long"},
  };
  write(dir_ / "shot.txt", "wait 1\nshot " + (dir_ / "no_such_folder" / "a.png").string() + "\n");
  std::string long_script;
  for (int i = 0; i <= 1000000; ++i) long_script += "back\n";
  write(dir_ / "long.txt", long_script);
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.args[0];
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
  }
}

// Home pressed in the bathroom's settings popup just as a tap opens a close-up: the hub is
// covered when its home button acts, so the title screen is never made (its init would set the
// title's level and so turn the close-up's exit "yes" into the end of the app). The yes then
// leaves for the level map as it should.
TEST_F(Program, HomeFromACoveredHubBuildsNoTitleScreenAndYesLeavesTheLevel) {
  const auto ev = play("covered_home",
                       "wait 3\n"
                       "tap 50 940     # the settings button\n"
                       "wait 1\n"
                       "tap 320 194    # home\n"
                       "wait 0.7\n"
                       "tap 507 620    # the toilet, while home still bounces\n"
                       "wait 3\n"
                       "tap 150 940    # the close-up's level button: the exit popup\n"
                       "wait 1\n"
                       "tap 183 311    # yes\n"
                       "wait 2\n",
                       {"--start", "Bathroom_View"});
  std::vector<std::string> scenes;
  bool title_named = false;
  for (const std::string& e : ev) {
    if (field(e, "kind") == "scene") scenes.push_back(field(e, "op") + " " + field(e, "class"));
    if (field(e, "kind") == "host" && field(e, "method") == "Screen_View_Name" &&
        e.find("\"MainScreen\"") != std::string::npos)
      title_named = true;
  }
  EXPECT_FALSE(title_named);
  EXPECT_EQ(scenes, (std::vector<std::string>{"run Loading_Screen", "replace Bathroom_View",
                                              "push Toiletzoom_View", "replace LevelScreen"}));
}

// What the settings store says while it loads (here: a broken file put aside) is in the events
// file with the rest of the run, not only on the terminal.
TEST_F(Program, SettingsLoadMessagesReachTheEventsFile) {
  const fs::path store = dir_ / "store";
  fs::create_directories(store);
  write(store / "settings.txt", "\x89PNG not settings\n");
  const auto ev = play("broken_store", "wait 0.5\n", {"--settings", store.string()});
  bool told = false;
  for (const std::string& e : ev) {
    if (field(e, "kind") == "log" && field(e, "tag") == "settings")
      told = e.find("settings.txt.broken-1") != std::string::npos;
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(fs::exists(store / "settings.txt.broken-1"));
}

// Painting fewer pixels (the unchanging layers kept in a texture, what an opaque picture covers
// left out) must not change a single pixel: scenes played by the same script with it on and off
// give the same frames, while the child taps, drags and opens the leave popup.
TEST_F(Program, FramesAreTheSameWithFillSavingOnAndOff) {
  struct Case {
    const char* scene;
    const char* device;
  };
  const Case cases[] = {
      {"ClassRoom_View", "640x1136"},  {"MatchPuzzle_View", "640x1136"}, {"Washzoom_View", "640x1136"},
      {"DressUp_View", "640x1136"},    {"PaintView", "640x1136"},        {"MainScreen", "640x1136"},
      {"ClassRoom_View", "1536x2048"}, {"PaintView", "1536x2048"},       {"BreakFast_View", "1536x2048"}};
  const char* shots[] = {"a", "b", "c", "d"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " on " + c.device);
    for (const char* saving : {"1", "0"}) {
      const fs::path script = dir_ / "script.txt";
      std::ofstream(script) << "wait 2.5\nshot " << (dir_ / (std::string(saving) + "a.png")).string()
                            << "\ntap 320 500\nwait 0.3\nshot "
                            << (dir_ / (std::string(saving) + "b.png")).string()
                            << "\ndrag 150 300 450 700 0.6\nshot "
                            << (dir_ / (std::string(saving) + "c.png")).string() << "\nback\nwait 1\nshot "
                            << (dir_ / (std::string(saving) + "d.png")).string() << "\nquit\n";
      ::setenv("TOBRELLA_FILL_SAVING", saving, 1);
      const int rc = run({"--headless", "--seed", "5", "--offline", "--device", c.device, "--start", c.scene,
                          "--script", script.string()});
      ::unsetenv("TOBRELLA_FILL_SAVING");
      ASSERT_EQ(rc, 0) << err_;
    }
    for (const char* shot : shots) {
      auto on = eng::load_png((dir_ / (std::string("1") + shot + ".png")).string());
      auto off = eng::load_png((dir_ / (std::string("0") + shot + ".png")).string());
      ASSERT_TRUE(on && off) << err_;
      const eng::ImageDiff d = eng::compare_images(*on, *off, 0);
      ASSERT_TRUE(d.same_size);
      EXPECT_EQ(d.bad_pixels, 0u) << "shot " << shot << ", largest difference " << d.max_channel;
    }
  }
}

TEST_F(Program, TheLoadingScreenMatchesItsGoldenPicture) {
  // TB_UPDATE_GOLDEN=1 refreshes the stored picture (after a deliberate change of the art).
  const fs::path golden = fs::path(TB_GOLDEN_DIR) / "loading_screen.png";
  const fs::path shot = dir_ / "loading.png";
  play("shot", "wait 2\nshot " + shot.string() + "\nquit\n");
  auto got = eng::load_png(shot.string());
  ASSERT_TRUE(got) << "no screenshot written: " << err_;
  EXPECT_EQ(got->w, 640);
  EXPECT_EQ(got->h, 1136);
  const char* update = std::getenv("TB_UPDATE_GOLDEN");
  if (update && *update == '1') {
    fs::create_directories(golden.parent_path());
    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden picture refreshed: " << golden;
  }
  auto want = eng::load_png(golden.string());
  ASSERT_TRUE(want) << "no golden picture at " << golden << "; run with TB_UPDATE_GOLDEN=1 to make it";
  const eng::ImageDiff d = eng::compare_images(*got, *want, 24);
  ASSERT_TRUE(d.same_size);
  // Small differences in font rasterising or image scaling are fine; a moved or missing
  // element is not.
  const std::size_t pixels = static_cast<std::size_t>(got->w) * got->h;
  EXPECT_LT(d.mean_abs, 2.0) << "see " << shot;
  EXPECT_LT(d.bad_pixels, pixels / 200) << "see " << shot;
}

TEST_F(Program, TheTitleScreenAndTheLevelMapMatchTheirGoldenPictures) {
  // Each screen starts on its own and is shot at a fixed step. Their animations (clouds, the
  // swaying title, the pulsing play button, the thumbnails' toys) are the same at the same step
  // for the same seed, so the pictures may differ only by rasterising noise: a button or a
  // thumbnail that is missing or sits a few pixels off fails. TB_UPDATE_GOLDEN=1 refreshes them.
  struct Case {
    const char* golden;
    std::vector<std::string> args;
    const char* wait;
  };
  const Case cases[] = {
      // Every button has popped in; the play button pulses, the bus has driven into the street.
      {"title_screen.png", {"--start", "MainScreen"}, "6"},
      // The host puts the wake-up level first. At 3 s the first wobbling thumbnail is upright
      // again and none has started its next wobble.
      {"level_map.png", {"--start", "LevelScreen", "--level-order", "9,1,2,3,4,5,6,7,8"}, "3"},
  };
  const char* update = std::getenv("TB_UPDATE_GOLDEN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const fs::path golden = fs::path(TB_GOLDEN_DIR) / c.golden;
    const fs::path shot = dir_ / c.golden;
    play(fs::path(c.golden).stem().string(),
         std::string("wait ") + c.wait + "\nshot " + shot.string() + "\nquit\n", c.args);
    auto got = eng::load_png(shot.string());
    ASSERT_TRUE(got) << "no screenshot written: " << err_;
    if (update && *update == '1') {
      fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
      continue;
    }
    auto want = eng::load_png(golden.string());
    ASSERT_TRUE(want) << "no golden picture at " << golden << "; run with TB_UPDATE_GOLDEN=1 to make it";
    const eng::ImageDiff d = eng::compare_images(*got, *want, 24);
    ASSERT_TRUE(d.same_size) << got->w << "x" << got->h;
    // The privacy button five pixels lower changes some 2500 pixels, a thumbnail five pixels to
    // the side some 9000; font or scaling noise stays far below that.
    const std::size_t pixels = static_cast<std::size_t>(got->w) * got->h;
    EXPECT_LT(d.mean_abs, 1.0) << "see " << shot;
    EXPECT_LT(d.bad_pixels, pixels / 1000) << "see " << shot << " (mean " << d.mean_abs << ")";
  }
  if (update && *update == '1') GTEST_SKIP() << "golden pictures refreshed in " << TB_GOLDEN_DIR;
}

}  // namespace

// The title screen with a privacy address set, in a settings folder of its own for each run.
class GatedProgram : public Program {
 protected:
  std::vector<std::string> title_options(const std::string& name, std::vector<std::string> extra) {
    const fs::path settings = dir_ / (name + "_settings");
    fs::create_directories(settings);
    write(settings / "settings.txt", "Privacy_URL=https://example.org/privacy\n");
    std::vector<std::string> o = {"--start", "MainScreen", "--settings", settings.string()};
    o.insert(o.end(), extra.begin(), extra.end());
    return o;
  }
  static std::vector<std::string> logs_of(const std::vector<std::string>& ev, const std::string& tag) {
    std::vector<std::string> out;
    for (const std::string& e : ev)
      if (field(e, "kind") == "log" && field(e, "tag") == tag)
        out.push_back(field(e, "step") + " " + field(e, "text"));
    return out;
  }
};

TEST_F(GatedProgram, HeadlessThePrivacyPageOpensAtOnceUnlessTheGateIsAskedFor) {
  // The privacy button (590, 840), where the gate's cancel button would be (320, 128), then play.
  const std::string script =
      "wait 4\n"
      "tap 590 840\n"
      "wait 1\n"
      "tap 320 128\n"
      "wait 1   # the title's touches come back 1 s after the privacy tap, in game time\n"
      "tap 150 80\n"
      "wait 2.5\n";
  {
    SCOPED_TRACE("no gate headless");
    const auto ev = play("plain", script, title_options("plain", {}));
    EXPECT_TRUE(logs_of(ev, "gate").empty());
    const auto url = logs_of(ev, "url");
    ASSERT_EQ(url.size(), 1u);
    EXPECT_NE(url[0].find("headless run: https://example.org/privacy not opened"), std::string::npos)
        << url[0];
    EXPECT_NE(std::find_if(ev.begin(), ev.end(),
                           [](const std::string& e) { return field(e, "class") == "LevelScreen"; }),
              ev.end());
  }
  {
    SCOPED_TRACE("--parental-gate");
    const auto ev = play("gated", script, title_options("gated", {"--parental-gate"}));
    const auto gate = logs_of(ev, "gate");
    ASSERT_EQ(gate.size(), 2u);
    const std::string shown_at = gate[0].substr(0, gate[0].find(' '));
    EXPECT_EQ(gate[0], shown_at + " parental gate shown before opening https://example.org/privacy");
    // The game stood still under the gate: it closed at the very step it opened.
    EXPECT_EQ(gate[1], shown_at + " parental gate cancelled; nothing opened");
    EXPECT_TRUE(logs_of(ev, "url").empty());
    // The cancel tap never reached the game; the play tap after it did.
    int began = 0;
    for (const std::string& e : ev) began += field(e, "kind") == "touch" && field(e, "phase") == "began";
    EXPECT_EQ(began, 2);
    EXPECT_NE(std::find_if(ev.begin(), ev.end(),
                           [](const std::string& e) { return field(e, "class") == "LevelScreen"; }),
              ev.end());
  }
}

TEST_F(GatedProgram, ASessionThroughTheGateReplaysToTheSameEventsStepForStep) {
  // Keys of the gate (a wrong answer), its cancel button, and the play button a while later (the
  // replay plays all of the gate's taps in one go: the game's inputs after it still land on their
  // own steps).
  const std::string rec = (dir_ / "gate.rec").string();
  const auto first = play("original",
                          "wait 4\n"
                          "tap 590 840\n"
                          "wait 0.6\n"
                          "tap 192 638\n"
                          "tap 320 510\n"
                          "wait 0.3\n"
                          "tap 448 382\n"
                          "tap 320 254\n"
                          "tap 192 510\n"
                          "tap 320 128\n"
                          "wait 1.1\n"
                          "tap 150 80\n"
                          "wait 2\n",
                          title_options("original", {"--parental-gate", "--record", rec}));
  ASSERT_EQ(logs_of(first, "gate").size(), 3u);  // shown, one wrong answer, cancelled
  const std::string text = read(rec);
  EXPECT_NE(text.find("--parental-gate"), std::string::npos) << "the replay line names the gate";
  const auto replay = play("replay", text, title_options("replay", {"--parental-gate"}));
  EXPECT_EQ(replay, first);
}
