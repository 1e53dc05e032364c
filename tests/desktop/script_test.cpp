// The script reader, its expansion into steps, and the recorder that writes scripts back.
#include "desktop/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
namespace {

using K = Command::Kind;

TEST(ScriptReader, ReadsEveryCommandWithCommentsAndBlankLines) {
  const Script s = parse_script(
      "# a whole-line comment\n"
      "\n"
      "wait 1.5\n"
      "  tap 320 568   # after a command\n"
      "down 1 2\r\n"
      "move -3.5 +4\n"
      "up 5 6\n"
      "drag 10 20 30 40 0.5\n"
      "back\n"
      "shot out/title.PNG\n"
      "quit");
  ASSERT_TRUE(s.ok()) << s.error;
  const std::vector<K> kinds = {K::Wait, K::Tap, K::Down, K::Move, K::Up, K::Drag, K::Back, K::Shot, K::Quit};
  ASSERT_EQ(s.commands.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.commands[i].kind, kinds[i]) << i;
  EXPECT_DOUBLE_EQ(s.commands[0].seconds, 1.5);
  EXPECT_EQ(s.commands[1].a, eng::Vec2(320, 568));
  EXPECT_EQ(s.commands[1].line, 4);
  EXPECT_EQ(s.commands[3].a, eng::Vec2(-3.5f, 4));
  EXPECT_EQ(s.commands[5].a, eng::Vec2(10, 20));
  EXPECT_EQ(s.commands[5].b, eng::Vec2(30, 40));
  EXPECT_DOUBLE_EQ(s.commands[5].seconds, 0.5);
  EXPECT_EQ(s.commands[7].file, "out/title.PNG");
}

TEST(ScriptReader, ABadLineIsReportedWithItsNumber) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"wait 1\njump 3 4\n", 2, "unknown command"},
      {"tap 1\n", 1, "tap X Y"},
      {"tap 1 2 3\n", 1, "tap X Y"},
      {"# c\n\nwait soon\n", 3, "not a number"},
      {"wait -1\n", 1, "seconds"},
      {"wait 100000\n", 1, "seconds"},
      {"tap nan 3\n", 1, "not a number"},
      {"tap inf 3\n", 1, "not a number"},
      {"tap 1e9 3\n", 1, "out of range"},
      {"drag 1 2 3 4\n", 1, "drag X1 Y1 X2 Y2 SECONDS"},
      {"shot picture.jpg\n", 1, ".png"},
      {"shot\n", 1, "shot FILE.png"},
      {"back now\n", 1, "back"},
      {"Tap 1 2\n", 1, "unknown command"},
      {"tap 1,5 2\n", 1, "not a number"},
      {"wait 1\nwait 2\nquit 0\n", 3, "quit"},
      // Control bytes in what is echoed are written out, never sent to the terminal as they are.
      {"\x1b[2Jjump\n", 1, "unknown command \"\\x1b[2Jjump\""},
      {"ta\x07p 1 2\n", 1, "\"ta\\x07p\""},
      {"tap 1 \x7f\n", 1, "\"\\x7f\" is not a number"},
  };
  for (const Case& c : cases) {
    const Script s = parse_script(c.text);
    EXPECT_FALSE(s.ok()) << c.text;
    EXPECT_EQ(s.error_line, c.line) << c.text;
    EXPECT_NE(s.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.says), std::string::npos) << c.text << " -> " << s.error;
    EXPECT_TRUE(s.commands.empty());
  }
}

// A script may hold a million inputs and waits (a tap is three: down, a step's wait, up); the line
// that goes past that stops the reading, before anything is expanded.
TEST(ScriptReader, AScriptOverAMillionInputsAndWaitsStopsAtTheLineThatGoesPast) {
  std::string text = "# a header\n";
  for (int i = 0; i < 333333; ++i) text += "tap 10 20\n";  // 999999 ops
  text += "wait 0.001\n";                                  // shorter than a step: no op
  text += "back\n";                                        // the millionth
  const Script fits = parse_script(text);
  ASSERT_TRUE(fits.ok()) << fits.error;
  EXPECT_EQ(expand(fits.commands).size(), 1000000u);
  text += "# comments are free\n\nback\n";
  const Script over = parse_script(text);
  EXPECT_FALSE(over.ok());
  EXPECT_EQ(over.error_line, 333333 + 6);
  EXPECT_NE(over.error.find("too long"), std::string::npos) << over.error;
  EXPECT_TRUE(over.commands.empty());
}

// What the player does before each step, as text: "D(x,y)" down, "M" move, "U" up, "B" back,
// "S:file" shot, "Q" quit, "." nothing.
struct Trace : ScriptPlayer::Sink {
  std::string now;
  void down(eng::Vec2 p) override { now += "D(" + exact(p.x) + "," + exact(p.y) + ")"; }
  void move(eng::Vec2 p) override { now += "M(" + exact(p.x) + "," + exact(p.y) + ")"; }
  void up(eng::Vec2 p) override { now += "U(" + exact(p.x) + "," + exact(p.y) + ")"; }
  void back() override { now += "B"; }
  void shot(const std::string& f) override { now += "S:" + f; }
  void quit() override { now += "Q"; }
};

std::vector<std::string> play(const char* text, int steps) {
  const Script s = parse_script(text);
  EXPECT_TRUE(s.ok()) << s.error;
  ScriptPlayer player(expand(s.commands));
  Trace t;
  std::vector<std::string> out;
  for (int i = 0; i < steps && !player.finished(); ++i) {
    t.now.clear();
    player.before_step(t);
    out.push_back(t.now.empty() ? "." : t.now);
  }
  return out;
}

TEST(ScriptPlayer, WaitsTapsAndDragsFallOnExactSteps) {
  struct Case {
    const char* text;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      // A tap holds the finger down for one step.
      {"tap 1 2", {"D(1,2)", "U(1,2)"}},
      // wait 0.05 s is three steps; what follows comes in the third step after.
      {"back\nwait 0.05\nback", {"B", ".", ".", "B"}},
      // Seconds round to the nearest step: 0.024 s is one step, 0.0001 s none.
      {"back\nwait 0.024\nback\nwait 0.0001\nback", {"B", "BB"}},
      // A drag of 3 steps: down, a move each step ending on the end point, and up there.
      {"drag 0 0 30 60 0.05", {"D(0,0)", "M(10,20)", "M(20,40)", "M(30,60)U(30,60)"}},
      // A drag of no time still moves once.
      {"drag 0 0 8 8 0", {"D(0,0)", "M(8,8)U(8,8)"}},
      // Quit ends the script, whatever follows.
      {"back\nquit\nback", {"BQ"}},
      {"shot a.png\nwait 0.0167\nquit", {"S:a.png", "Q"}},
  };
  for (const Case& c : cases) EXPECT_EQ(play(c.text, 100), c.steps) << c.text;
  // However long a drag lasts, it is held as its down and one op that moves step by step.
  EXPECT_EQ(expand(parse_script("drag 0 0 640 1136 86400").commands).size(), 2u);
}

TEST(ScriptRecorder, RecordedInputsReadBackToTheSameStepsAndPositions) {
  // Inputs stamped with the step count at which they were queued, starting from step 10.
  ScriptRecorder rec({"a header line"}, 10);
  const eng::Vec2 odd{0.1f + 0.2f, 1136.0f / 3.0f};  // values with no short decimal form
  rec.down(10, {1, 2});
  rec.move(11, odd);
  rec.move(11, {5, 6});
  rec.up(15, {5, 6});
  rec.back(15 + 60 * 3);
  rec.quit(15 + 60 * 3 + 7);

  const Script s = parse_script(rec.text());
  ASSERT_TRUE(s.ok()) << s.error << "\n" << rec.text();
  EXPECT_EQ(rec.text().rfind("# a header line\n", 0), 0u);
  const auto all = play(rec.text().c_str(), 1000);
  ASSERT_GE(all.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 6),
            (std::vector<std::string>{"D(1,2)", "M(" + exact(odd.x) + "," + exact(odd.y) + ")M(5,6)", ".",
                                      ".", ".", "U(5,6)"}))
      << rec.text();
  // The back 180 steps after the up, the quit 7 after that.
  ASSERT_EQ(all.size(), 6u + 180u + 7u);
  EXPECT_EQ(all[5 + 180], "B");
  EXPECT_EQ(all.back(), "Q");
  // The odd position comes back bit for bit.
  bool found = false;
  for (const Command& c : s.commands)
    if (c.kind == K::Move && c.a.x == odd.x && c.a.y == odd.y) found = true;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace desktop
