#pragma once
// Play scripts: the inputs a tester (or a recording) feeds the game, one command a line.
//
//   # a comment          (also after a command, following a space)
//   wait SECONDS         let the game run
//   tap X Y              finger down, one step, finger up
//   down X Y / move X Y / up X Y
//   drag X1 Y1 X2 Y2 SECONDS   down, a move every step for SECONDS, up
//   back                 the back key
//   shot FILE.png        a screenshot of the current frame
//   quit                 stop the program
//
// Coordinates are design units (640 x 1136, origin bottom-left). Seconds become whole steps of
// 1/60 s (rounded to the nearest step), so a script always plays the same way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace desktop {

struct Command {
  enum class Kind { Wait, Tap, Down, Move, Up, Drag, Back, Shot, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
  eng::Vec2 a, b;        // position (Tap/Down/Move/Up), drag start and end
  double seconds = 0.0;  // Wait and Drag
  std::string file;      // Shot
};

struct Script {
  std::vector<Command> commands;
  int error_line = 0;  // 0 = no error
  std::string error;   // "line 3: ..." when error_line != 0
  bool ok() const { return error_line == 0; }
};

// The most ops (see expand) a script may hold: a million inputs and waits is far beyond any test
// or recording, and a longer script would only eat the machine's memory. A script over it stops at
// the line that goes past it.
inline constexpr std::uint64_t kMaxScriptOps = 1000000;

// Reads a whole script. Never throws; the first bad line stops the reading.
Script parse_script(std::string_view text);

// Whole steps for `seconds` of game time.
std::uint64_t steps_for(double seconds);

// One thing to do before a step.
// A drag stays one op however long it lasts: the player works out each step's move.
struct Op {
  enum class Kind { Down, Move, Up, Back, Shot, Quit, Wait, Drag };
  Kind kind = Kind::Wait;
  eng::Vec2 p;              // Down/Move/Up; Drag: where it starts
  eng::Vec2 to;             // Drag: where it ends
  std::uint64_t steps = 0;  // Wait; Drag: steps of moving (at least 1)
  std::string file;         // Shot
  int line = 0;
};
std::vector<Op> expand(const std::vector<Command>& commands);

// Plays expanded ops against the step clock: before each step, does what is due until a wait.
class ScriptPlayer {
 public:
  struct Sink {
    virtual ~Sink() = default;
    virtual void down(eng::Vec2 p) = 0;
    virtual void move(eng::Vec2 p) = 0;
    virtual void up(eng::Vec2 p) = 0;
    virtual void back() = 0;
    virtual void shot(const std::string& file) = 0;
    virtual void quit() = 0;
  };

  explicit ScriptPlayer(std::vector<Op> ops) : ops_(std::move(ops)) {}
  // Call once before every step.
  void before_step(Sink& sink);
  // Every op has been done and the last wait has run out.
  bool finished() const { return pc_ >= ops_.size() && wait_left_ == 0 && !dragging_; }

 private:
  std::vector<Op> ops_;
  std::size_t pc_ = 0;
  std::uint64_t wait_left_ = 0;
  bool dragging_ = false;
  std::size_t drag_op_ = 0;  // the drag under way
  std::uint64_t drag_step_ = 0;
};

// Writes the inputs fed to the game as a script that plays them back step for step.
class ScriptRecorder {
 public:
  // `header` lines are written as comments first; `start` is the step count the replay starts at.
  explicit ScriptRecorder(const std::vector<std::string>& header = {}, std::uint64_t start = 0);
  // `step` is the engine's step count when the input was queued (it is delivered in the next step).
  void down(std::uint64_t step, eng::Vec2 p) { add(step, "down", &p); }
  void move(std::uint64_t step, eng::Vec2 p) { add(step, "move", &p); }
  void up(std::uint64_t step, eng::Vec2 p) { add(step, "up", &p); }
  void back(std::uint64_t step) { add(step, "back", nullptr); }
  // Ends the recording at `step` with a quit, so the replay runs as many steps.
  void quit(std::uint64_t step) { add(step, "quit", nullptr); }
  const std::string& text() const { return text_; }

 private:
  void add(std::uint64_t step, const char* what, const eng::Vec2* p);
  std::string text_;
  std::uint64_t last_step_ = 0;
};

// Shortest text that reads back as exactly the same float / double.
std::string exact(float v);
std::string exact(double v);

}  // namespace desktop
