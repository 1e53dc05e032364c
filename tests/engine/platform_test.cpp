// Platform services: the settings store, audio recording, random numbers, logging, files and URLs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/platform/url.h"
#include "tests/engine/test_engine.h"

namespace eng {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Collects the log lines of one tag while it lives.
class LogCapture {
 public:
  explicit LogCapture(std::string tag) : tag_(std::move(tag)) {
    id_ = add_log_sink([this](const std::string& from, const std::string& text) {
      if (from == tag_) lines.push_back(text);
    });
  }
  ~LogCapture() { remove_log_sink(id_); }
  std::vector<std::string> lines;

 private:
  std::string tag_;
  int id_;
};

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// ---- settings ---------------------------------------------------------------------------------------

TEST(Settings, StoresBooleansAndTextsAcrossInstances) {
  TempDir dir;
  const std::string where = dir.str() + "/deeper/tobrella";  // flush makes missing folders
  {
    Settings s(where);
    EXPECT_FALSE(s.get_bool("First_Time"));  // absent means false
    EXPECT_TRUE(s.get_bool("First_Time", true));
    s.set_bool("First_Time", true);
    s.set_bool("MusicOn", false);
    s.set_text("Privacy_Url", "https://example.org/privacy?x=1");
    s.set_text("Note", "two\nlines");  // one line a key: the newline cannot get into the file
    s.set_text("bad=key", "x");        // a key with '=' could not be read back: ignored
    EXPECT_TRUE(s.flush());
  }
  Settings again(where);
  EXPECT_TRUE(again.get_bool("First_Time"));
  EXPECT_TRUE(again.has("MusicOn"));
  EXPECT_FALSE(again.get_bool("MusicOn", true));
  EXPECT_EQ(again.get_text("Privacy_Url"), "https://example.org/privacy?x=1");
  EXPECT_EQ(again.get_text("Note"), "two lines");
  EXPECT_FALSE(again.has("bad=key"));
  EXPECT_EQ(names_in(where), (std::vector<std::string>{"settings.txt"}));  // no temporary left

  Settings memory;  // no folder: kept in memory, flush writes nothing and succeeds
  memory.set_bool("SoundOn", true);
  EXPECT_TRUE(memory.flush());
  EXPECT_TRUE(memory.get_bool("SoundOn"));
}

TEST(Settings, ParseAcceptsTheFormatAndRejectsAnythingElse) {
  using Map = std::map<std::string, std::string>;
  struct Row {
    const char* text;
    std::optional<Map> want;
  };
  const Row rows[] = {
      {"", Map{}},
      {"# only a comment\n\n", Map{}},
      {"SoundOn=true\nMusicOn=false\n", Map{{"MusicOn", "false"}, {"SoundOn", "true"}}},
      {"  SoundOn = true \r\nNo_End=1", Map{{"No_End", "1"}, {"SoundOn", "true"}}},
      {"\xEF\xBB\xBFKey=caf\xC3\xA9", Map{{"Key", "caf\xC3\xA9"}}},
      {"Url=http://a.b/?q=1=2", Map{{"Url", "http://a.b/?q=1=2"}}},
      {"Twice=a\nTwice=b\n", Map{{"Twice", "b"}}},
      {"Empty=\n", Map{{"Empty", ""}}},
      {"SoundOn\n", std::nullopt},
      {"=true\n", std::nullopt},
      {"SoundOn=tr\x01ue\n", std::nullopt},
      {"Key=\xC3\x28\n", std::nullopt},
      {"\x89PNG\r\n\x1a\n", std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Settings::parse(r.text), r.want) << "text: " << r.text;
  }
  EXPECT_EQ(Settings::parse(std::string_view("SoundOn=true\n\0\0\0", 16)), std::nullopt);  // NUL bytes
  Map m{{"First_Time", "true"}, {"Replace_Time", "false"}};
  EXPECT_EQ(Settings::parse(Settings::serialise(m)), m);
}

TEST(Settings, CorruptFileGivesDefaultsOneLogLineAndIsMovedAside) {
  TempDir dir;
  const std::string file = dir.file("settings.txt");
  const std::string garbage = "SoundOn=true\n\x89PNG\x01\x02 not settings at all";
  spit(file, garbage);
  {
    LogCapture log("settings");
    Settings s(dir.str());
    EXPECT_FALSE(s.has("SoundOn"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("settings.txt.broken-1"), std::string::npos) << log.lines[0];
    EXPECT_EQ(slurp(file + ".broken-1"), garbage);
    EXPECT_FALSE(fs::exists(file));
    s.set_bool("SoundOn", false);
    EXPECT_TRUE(s.flush());
  }
  // A second broken file goes to the next free name; the first copy is kept as it was.
  spit(file, "\xff\xfe");
  {
    LogCapture log("settings");
    Settings s(dir.str());
    EXPECT_EQ(log.lines.size(), 1u);
  }
  EXPECT_EQ(slurp(file + ".broken-1"), garbage);
  EXPECT_EQ(slurp(file + ".broken-2"), "\xff\xfe");

  // Unreadable (a folder where the file should be): the same, and it is never written over.
  fs::create_directory(file);
  {
    LogCapture log("settings");
    Settings s(dir.str());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(fs::is_directory(file + ".broken-3"));
    EXPECT_TRUE(s.flush());
  }
  EXPECT_TRUE(fs::is_regular_file(file));
}

// Something that is not a file in place of the settings file (a FIFO would block a plain open
// until someone writes to it) is put aside like a broken file, without hanging the start-up.
TEST(Settings, NonRegularFileIsMovedAsideWithoutBlocking) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::function<bool(const fs::path&)> kept;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"link to a device", [](const std::string& f) { fs::create_symlink("/dev/null", f); },
       [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.file("settings.txt");
    c.make(file);
    LogCapture log("settings");
    auto loading = std::async(std::launch::async, [&] { return std::make_unique<Settings>(dir.str()); });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Stuck in open(): give it a writer and an end of file so the test can finish.
      int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      loading.wait();
      ADD_FAILURE() << "opening the settings file blocked";
    }
    std::unique_ptr<Settings> s = loading.get();
    EXPECT_FALSE(s->has("SoundOn"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("settings.txt.broken-1"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(c.kept(file + ".broken-1"));
    s->set_bool("SoundOn", false);
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_FALSE(Settings(dir.str()).get_bool("SoundOn", true));
  }
}

// A full disk or a read-only folder fails every save: one log line for the whole run of them.
TEST(Settings, SavesThatKeepFailingAreLoggedOnce) {
  TempDir dir;
  const std::string where = dir.str();
  // A folder where this process writes its temporary copy: every save fails while it is there.
  const std::string blocker = dir.file("settings.txt.tmp-" + std::to_string(::getpid()));
  fs::create_directory(blocker);
  LogCapture log("settings");
  Settings s(where);
  for (int i = 0; i < 5; ++i) {
    s.set_bool("SoundOn", i % 2 == 0);
    EXPECT_FALSE(s.flush());
  }
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(where), std::string::npos) << log.lines[0];
  EXPECT_TRUE(s.get_bool("SoundOn"));  // kept in memory for the rest of the run

  // Once saving works again it says so, and what was set meanwhile is saved.
  fs::remove(blocker);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(Settings(where).get_bool("SoundOn"));
}

// A store other than the desktop's file (a browser's or a phone's), held in memory here.
struct MemoryStore : SettingsStore {
  Stored stored;
  bool can_put_aside = true;
  bool can_save = true;
  int put_asides = 0;
  std::vector<std::string> saved;
  Stored load() override { return stored; }
  std::string put_aside(std::string* error) override {
    ++put_asides;
    if (can_put_aside) return "the old copy";
    *error = "no room";
    return "";
  }
  bool save(const std::string& text, std::string* error) override {
    if (!can_save) *error = "storage is full";
    if (can_save) saved.push_back(text);
    return can_save;
  }
  std::string where() const override { return "the page's storage"; }
};

TEST(Settings, AnyStoreGetsTheSameFirstRunCorruptionAndFailureHandling) {
  {  // first run: nothing stored, nothing put aside, the first save goes to the store
    auto store = std::make_shared<MemoryStore>();
    Settings s(store);
    EXPECT_FALSE(s.has("SoundOn"));
    s.set_bool("SoundOn", true);
    EXPECT_TRUE(s.flush());
    ASSERT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(Settings::parse(store->saved[0]), (std::map<std::string, std::string>{{"SoundOn", "true"}}));
    EXPECT_EQ(store->put_asides, 0);
  }
  struct Case {
    const char* what;
    SettingsStore::Stored stored;
    bool can_put_aside;
    bool saves;  // whether a later flush reaches the store
  };
  const Case cases[] = {
      {"not settings", {true, "no equals sign here", ""}, true, true},
      {"unreadable", {true, "", "permission denied"}, true, true},
      {"broken and stuck", {true, "\x01", ""}, false, false},
  };
  for (const Case& c : cases) {
    auto store = std::make_shared<MemoryStore>();
    store->stored = c.stored;
    store->can_put_aside = c.can_put_aside;
    LogCapture log("settings");
    Settings s(store);
    EXPECT_FALSE(s.get_bool("MusicOn", false)) << c.what;
    EXPECT_EQ(store->put_asides, 1) << c.what;
    ASSERT_EQ(log.lines.size(), 1u) << c.what;
    EXPECT_NE(log.lines[0].find("the page's storage"), std::string::npos) << log.lines[0];
    s.set_bool("MusicOn", true);
    EXPECT_EQ(s.flush(), c.saves) << c.what;
    EXPECT_EQ(store->saved.size(), c.saves ? 1u : 0u) << c.what;
  }
  {  // failing saves: logged once, and once more when a save works again
    auto store = std::make_shared<MemoryStore>();
    store->can_save = false;
    LogCapture log("settings");
    Settings s(store);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.flush());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("storage is full"), std::string::npos) << log.lines[0];
    store->can_save = true;
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(log.lines.size(), 2u);
  }
}

// A writer killed at any moment leaves the old file or a new one, never a part of one.
TEST(Settings, SurvivesAWriterKilledMidWrite) {
  TempDir dir;
  const std::string padding(8000, 'p');  // long enough for a write to be caught half-way
  {
    Settings s(dir.str());
    s.set_text("Counter", "0");
    s.set_bool("Even", true);
    s.set_text("Padding", padding);
    ASSERT_TRUE(s.flush());
  }
  Random rng(20261223);
  int last_counter = 0;
  for (int round = 0; round < 25; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      set_log_to_stderr(false);
      Settings s(dir.str());
      for (int i = last_counter + 1;; ++i) {
        s.set_text("Counter", std::to_string(i));
        s.set_bool("Even", i % 2 == 0);
        s.flush();
      }
    }
    ::usleep(static_cast<useconds_t>(rng.uniform_int(200, 6000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    LogCapture log("settings");
    Settings s(dir.str());  // also clears the dead writer's temporary file
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
    const std::string counter = s.get_text("Counter");
    ASSERT_FALSE(counter.empty()) << "round " << round;
    const int value = std::stoi(counter);
    EXPECT_GE(value, last_counter);
    EXPECT_EQ(s.get_bool("Even"), value % 2 == 0);
    EXPECT_EQ(s.get_text("Padding"), padding);
    EXPECT_EQ(names_in(dir.str()), (std::vector<std::string>{"settings.txt"}));
    last_counter = value;
  }
}

TEST(Settings, DefaultFolderFollowsTheDesktopsConventions) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string keep_xdg = old_xdg ? old_xdg : "";
  const std::string keep_home = old_home ? old_home : "";
  ::setenv("HOME", "/home/kid", 1);
  ::setenv("XDG_DATA_HOME", "/data/share", 1);
  EXPECT_EQ(Settings::default_dir(), "/data/share/tobrella");
  ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(Settings::default_dir(), "/home/kid/.local/share/tobrella");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Settings::default_dir(), "/home/kid/.local/share/tobrella");
  if (old_xdg) ::setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1);
  if (old_home) {
    ::setenv("HOME", keep_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

// ---- audio ------------------------------------------------------------------------------------------

TEST(RecordingAudio, RecordsEffectsWithIdsAndStopsThemHarmlessly) {
  test::TestEngine t;
  RecordingAudio& a = t.audio();
  a.play_music("Music.mp3", true);
  a.set_music_volume(0.0f);  // silent, still playing
  EXPECT_EQ(a.music, "Music.mp3");
  EXPECT_EQ(a.music_volume(), 0.0f);
  t.step(30);
  const std::uint32_t loop = a.play_effect("busrunning_SFX.mp3", true, 1.0f, 0.0f, 1.0f);
  const std::uint32_t one = a.play_effect("Tap.mp3", false, 1.5f, -1.0f, 0.5f);
  const std::uint32_t again = a.play_effect("Tap.mp3", false, 1.0f, 0.0f, 1.0f);  // overlapping plays
  EXPECT_NE(loop, 0u);
  EXPECT_NE(loop, one);
  EXPECT_NE(one, again);
  EXPECT_DOUBLE_EQ(a.effects[0].time, 0.5);
  EXPECT_EQ(a.effects[1].pitch, 1.5f);
  EXPECT_EQ(a.effects[1].pan, -1.0f);
  EXPECT_EQ(a.effects[1].gain, 0.5f);
  EXPECT_EQ(a.looping(), (std::vector<std::string>{"busrunning_SFX.mp3"}));
  a.stop_effect(0);
  a.stop_effect(987654);
  a.stop_effect(loop);
  a.stop_effect(loop);  // twice: harmless
  EXPECT_TRUE(a.looping().empty());
  EXPECT_EQ(a.stopped_log, (std::vector<std::string>{"busrunning_SFX.mp3"}));
  a.play_effect("Sponge.mp3", true, 1.0f, 0.0f, 1.0f);
  a.stop_all_effects();
  EXPECT_TRUE(a.looping().empty());
  EXPECT_EQ(a.effect_files(),
            (std::vector<std::string>{"busrunning_SFX.mp3", "Tap.mp3", "Tap.mp3", "Sponge.mp3"}));
}

// ---- random -----------------------------------------------------------------------------------------

TEST(Random, SeededAndUniformWithInclusiveBounds) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> sa, sb, sc;
  for (int i = 0; i < 8; ++i) {
    sa.push_back(a.next_u32());
    sb.push_back(b.next_u32());
    sc.push_back(c.next_u32());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  a.seed(42);
  EXPECT_EQ(a.next_u32(), sa[0]);

  Random r(7);
  std::map<int, int> counts;
  for (int i = 0; i < 6000; ++i) counts[r.uniform_int(5, 0)]++;  // swapped bounds are fine
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts.begin()->first, 0);
  EXPECT_EQ(counts.rbegin()->first, 5);
  for (auto& [value, n] : counts) EXPECT_NEAR(n, 1000, 150) << value;
  EXPECT_EQ(r.uniform_int(3, 3), 3);
  for (int i = 0; i < 100; ++i) {
    int v = r.uniform_int(INT32_MIN, INT32_MAX);  // the whole range must not overflow
    (void)v;
    float f = r.uniform_float(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LT(f, 3.0f);
  }
}

// ---- logging ----------------------------------------------------------------------------------------

TEST(Log, FormatsSendsToSinksAndLogsOnceWhenAsked) {
  set_log_to_stderr(false);
  LogCapture cap("main");
  log("main", "Key with keycode %d released", 6);
  log("other", "not for this sink");
  log("main", "%s", std::string(600, 'x').c_str());  // longer than the fast buffer
  reset_log_once();
  log_once("main", "missing picture \"A.png\"");
  log_once("main", "missing picture \"A.png\"");
  log_once("main", "missing picture \"B.png\"");
  set_log_to_stderr(true);
  ASSERT_EQ(cap.lines.size(), 4u);
  EXPECT_EQ(cap.lines[0], "Key with keycode 6 released");
  EXPECT_EQ(cap.lines[1].size(), 600u);
  EXPECT_EQ(cap.lines[2], "missing picture \"A.png\"");
  EXPECT_EQ(cap.lines[3], "missing picture \"B.png\"");
}

// ---- files ------------------------------------------------------------------------------------------

TEST(Files, FoldersAreSearchedInOrderAndPngSizesReadFromTheirHeads) {
  TempDir first, second;
  test::write_png_header(second.file("LD_BG.png"), 640, 1136);
  test::write_png_header(first.file("Shared.png"), 10, 20);
  test::write_png_header(second.file("Shared.png"), 30, 40);
  spit(second.file("Tool_Complete.plist"), "<plist/>");
  spit(second.file("short.png"), "\x89PNG\r\n");
  spit(second.file("text.png"), "this is not a picture at all, but long enough");
  FolderSource f;
  f.add_folder(first.str());
  f.add_folder(second.str() + "/");
  f.add_folder(first.str());  // already there
  EXPECT_EQ(f.folders().size(), 2u);
  EXPECT_EQ(f.find("Shared.png"), first.file("Shared.png"));
  EXPECT_TRUE(f.exists("LD_BG.png"));
  EXPECT_FALSE(f.exists("Nope.png"));
  EXPECT_FALSE(f.exists(""));
  fs::create_directory(first.file("Folder.png"));
  EXPECT_FALSE(f.exists("Folder.png"));  // only files count
  EXPECT_EQ(f.read("Tool_Complete.plist"), "<plist/>");
  EXPECT_EQ(f.read("Nope.plist"), std::nullopt);
  EXPECT_EQ(f.read_head("Tool_Complete.plist", 3), "<pl");
  EXPECT_EQ(f.read_head("Tool_Complete.plist", 100), "<plist/>");
  EXPECT_TRUE(f.exists(second.file("text.png")));  // a full path is read as it stands

  auto size = [&](const std::string& name) {
    auto head = f.read_head(name, kPngHeadBytes);
    return head ? png_size(*head) : std::nullopt;
  };
  EXPECT_EQ(size("LD_BG.png"), std::make_pair(640, 1136));
  EXPECT_EQ(size("Shared.png"), std::make_pair(10, 20));
  EXPECT_EQ(size("short.png"), std::nullopt);
  EXPECT_EQ(size("text.png"), std::nullopt);
  EXPECT_EQ(size("absent.png"), std::nullopt);
}

// A PNG's signature and header (the header's own CRC is not looked at) for w x h pixels.
std::string png_header(int w, int h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (int v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
  return s + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

TEST(Files, APictureStoredWithFewerPixelsIsLaidOutAtTheSizeItsChunkGives) {
  // The chunk as any PNG reader checks it: length 8, "tbSz", 1800 and 2700, then its CRC-32.
  const std::string chunk = png_layout_chunk(1800, 2700);
  EXPECT_EQ(chunk, std::string("\0\0\0\x08tbSz\0\0\x07\x08\0\0\x0a\x8c\x50\x1b\x7b\xe5", 20));
  const auto header = png_header;
  std::string damaged = header(1200, 1800) + chunk;
  damaged[33 + 9] = '\x09';  // the width, after the CRC was taken
  struct Row {
    const char* what;
    std::string head;
    std::pair<int, int> size;
    const char* problem;  // a part of the reason given, "" for none
  };
  const Row rows[] = {
      {"stored smaller", header(1200, 1800) + chunk, {1800, 2700}, ""},
      {"as many pixels", header(1800, 2700) + chunk, {1800, 2700}, ""},
      {"no chunk",
       header(1200, 1800) + std::string("\0\0\0\x06bKGD\0\0\0\0\0\0\0\0\0\0", 18),
       {1200, 1800},
       ""},
      {"only the first 24 bytes", header(1200, 1800).substr(0, 24), {1200, 1800}, ""},
      {"damaged", damaged, {1200, 1800}, "damaged; laid out at its 1200x1800 pixels"},
      {"smaller than its pixels",
       header(1200, 1800) + png_layout_chunk(600, 900),
       {1200, 1800},
       "600x900 does not fit"},
      {"17 times larger",
       header(100, 100) + png_layout_chunk(1700, 100),
       {100, 100},
       "1700x100 does not fit"},
  };
  for (const Row& r : rows) {
    std::string problem;
    EXPECT_EQ(png_layout_size(r.head, &problem), r.size) << r.what;
    if (*r.problem) {
      EXPECT_NE(problem.find(r.problem), std::string::npos) << r.what << ": " << problem;
    } else {
      EXPECT_EQ(problem, "") << r.what;
    }
  }
  // Its pixels stay what the header says (what is decoded, and the budget it is checked against).
  EXPECT_EQ(png_size(rows[0].head), std::make_pair(1200, 1800));
  EXPECT_EQ(png_layout_size("not a picture at all, but long enough to be one"), std::nullopt);
}

TEST(Files, APictureStoredAsItsPartIsTheWholePictureWhereItsChunkPlacesIt) {
  // Length 16, "tbAt", whole width and height, x and y, then its CRC-32.
  const std::string at = png_part_chunk({640, 1240, 40, 700, 0, 0});
  EXPECT_EQ(at.substr(0, 24),
            std::string("\0\0\0\x10tbAt\0\0\x02\x80\0\0\x04\xd8\0\0\0\x28\0\0\x02\xbc", 24));
  EXPECT_EQ(at.size(), 28u);
  std::string damaged = png_header(100, 60) + at;
  damaged[33 + 19] = '\x29';  // x, after the CRC was taken
  struct Row {
    const char* what;
    std::string head;
    std::optional<std::array<int, 6>> part;  // whole w, h, x, y, w, h
    std::pair<int, int> layout;
    const char* problem;  // a part of the reason given, "" for none
  };
  const Row rows[] = {
      {"a bench", png_header(100, 60) + at, std::array<int, 6>{640, 1240, 40, 700, 100, 60}, {640, 1240}, ""},
      {"at the far corner",
       png_header(100, 60) + png_part_chunk({640, 1240, 540, 1180, 0, 0}),
       std::array<int, 6>{640, 1240, 540, 1180, 100, 60},
       {640, 1240},
       ""},
      // Stored at half its pixels as well: the part lies in the half-size whole.
      {"after a layout size",
       png_header(50, 30) + png_layout_chunk(640, 1240) + png_part_chunk({320, 620, 20, 350, 0, 0}),
       std::array<int, 6>{320, 620, 20, 350, 50, 30},
       {640, 1240},
       ""},
      {"damaged", damaged, std::nullopt, {100, 60}, "damaged; taken as the whole picture"},
      {"one pixel past the edge",
       png_header(100, 60) + png_part_chunk({640, 1240, 541, 0, 0, 0}),
       std::nullopt,
       {100, 60},
       "100x60 pixels do not fit at 541,0 in 640x1240"},
      {"a whole too big to decode",
       png_header(100, 60) + png_part_chunk({5000, 5000, 0, 0, 0, 0}),
       std::nullopt,
       {100, 60},
       "in 5000x5000"},
      {"cut short", (png_header(100, 60) + at).substr(0, 60), std::nullopt, {100, 60}, ""},
  };
  for (const Row& r : rows) {
    std::string problem;
    const auto part = png_part(r.head, &problem);
    EXPECT_EQ(part.has_value(), r.part.has_value()) << r.what;
    if (part && r.part) {
      EXPECT_EQ((std::array<int, 6>{part->whole_w, part->whole_h, part->x, part->y, part->w, part->h}),
                *r.part)
          << r.what;
    }
    if (*r.problem) {
      EXPECT_NE(problem.find(r.problem), std::string::npos) << r.what << ": " << problem;
    } else {
      EXPECT_EQ(problem, "") << r.what;
    }
    std::string layout_problem;
    EXPECT_EQ(png_layout_size(r.head, &layout_problem), r.layout) << r.what;
    EXPECT_EQ(layout_problem, problem) << r.what;
  }
  // The whole picture's pixels, put back from the part's.
  const std::uint8_t px[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::uint8_t> placed = place_part(px, {3, 2, 1, 1, 2, 1});
  EXPECT_EQ(placed, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                               0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Files, FilesMadeInMemoryComeBeforeTheHostsSource) {
  TempDir dir;
  test::write_png_header(dir.file("Shared.png"), 10, 20);
  Files files(std::make_shared<FolderSource>(std::vector<std::string>{dir.str()}));
  EXPECT_TRUE(files.exists("Shared.png"));
  EXPECT_FALSE(files.exists("made.png"));
  files.add_memory_file("made.png", "bytes");
  files.add_memory_file("Shared.png", "mine");
  EXPECT_EQ(files.read("made.png"), "bytes");
  EXPECT_EQ(files.read_head("made.png", 2), "by");
  EXPECT_EQ(files.read("Shared.png"), "mine");
  EXPECT_TRUE(files.in_memory("made.png"));
  EXPECT_FALSE(Files().exists("Shared.png"));  // no source: nothing
}

// ---- web addresses ------------------------------------------------------------------------------------

TEST(Url, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Row {
    const char* url;
    bool ok;
  };
  const Row rows[] = {
      {"https://example.org/privacy-policy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org:8443/a?b=c#d", true},
      {"https://[2001:db8::1]/x", true},
      {"https://", false},
      {"https:///path", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"https://exa mple.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"https://-rf.example", false},
      {"https://example.org:/", false},
      {"https://example.org:80a/", false},
      {"https://user@example.org/", false},
      {"", false},
  };
  for (const Row& r : rows) EXPECT_EQ(is_web_address(r.url), r.ok) << r.url;

  LogCapture log("url");
  UrlOpener opener;
  std::vector<std::string> handed;
  EXPECT_TRUE(opener.open("https://example.org/privacy"));  // no platform opener: recorded only
  opener.open_impl = [&](const std::string& u) {
    handed.push_back(u);
    return true;
  };
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  EXPECT_TRUE(opener.open("http://example.org"));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/privacy", "http://example.org"}));
  EXPECT_EQ(handed, (std::vector<std::string>{"http://example.org"}));
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace eng
