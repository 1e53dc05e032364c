/*
 * Turns play-script text into inputs delivered step by step, and writes inputs back out as such
 * text. Parsing splits each line into tokens, checks them against one table of commands and yields
 * either a full command list or the first error. Expansion breaks the commands into small ops, and
 * the player hands these to a sink before each step, pausing at waits and drags. The recorder goes
 * the other way: it turns gaps between step counts into waits and prints numbers so that parsing
 * restores them. Both directions rest on 60 steps a second, so the conversions must stay inverse.
 */
#include "desktop/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace desktop {
namespace {

// Far beyond any screen, small enough that nothing overflows when positions are scaled.
constexpr double kMaxCoordinate = 100000.0;
// A day of waiting is plenty for any soak run; more is a typo.
constexpr double kMaxSeconds = 86400.0;

// The views point into `line`, so the script text must outlive them. A '#' starts a comment only
// where a token would begin: "tap 10 20 # hi" gives three tokens, while "shot a#b.png" keeps its
// '#'. Counting '\r' as a blank lets files with CRLF line ends parse.
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;  // the rest is a comment
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

#if defined(__EMSCRIPTEN__)
// The browser build's C++ library (emscripten 3.1.6) has no floating-point from_chars/to_chars:
// there the C library reads and writes the numbers, to the same results.
template <class T>
bool number(std::string_view t, T& out) {
  if (t.empty()) return false;
  const std::string s(t[0] == '+' ? t.substr(1) : t);
  // Only what from_chars reads: no blanks, no hexadecimal, no inf or nan words.
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so text such as "1-2" passes the character
  // check above and is refused here.
  if (end != s.c_str() + s.size()) return false;
  out = static_cast<T>(d);
  // Rounding to double and then to float can land on a neighbouring float, so a float is read
  // again straight from the text.
  if constexpr (std::is_same_v<T, float>) out = std::strtof(s.c_str(), nullptr);
  return std::isfinite(out);
}

// The shortest digits that read back as `v`, laid out as to_chars does: fixed or scientific,
// whichever is shorter (fixed on a tie).
template <class T>
std::string shortest(T v) {
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  char buf[64];
  const int max_digits = std::is_same_v<T, float> ? 9 : 17;
  // Tries one more significant digit each round until the text reads back equal. 9 digits for a
  // float and 17 for a double are always enough, so the loop ends with a match in `buf`.
  for (int p = 1; p <= max_digits; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
    T back{};
    if constexpr (std::is_same_v<T, float>) {
      back = std::strtof(buf, nullptr);
    } else {
      back = std::strtod(buf, nullptr);
    }
    if (back == v) break;
  }
  std::string text = buf, sign;
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const auto e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exp10 = std::atoi(text.c_str() + e + 1);
  const int n = static_cast<int>(digits.size());
  std::string fixed;
  // The digits stand for d.ddd times 10^exp10. With 12.5 they are "125" and exp10 is 1, so the
  // point goes after two digits; with 1250 exp10 is 3, no fraction is left and this branch is
  // taken; 0.05 has exp10 -2 and gets one zero after "0.".
  if (exp10 >= n - 1) {
    // A whole number is written with all its digits, as to_chars does.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
    fixed = whole;
  } else if (exp10 >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exp10 + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exp10 + 1));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
  }
  char ex[16];
  std::snprintf(ex, sizeof ex, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
  const std::string sci = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + ex;
  // For 100000 the fixed form has 6 characters and "1e+05" has 5, so the scientific one is used;
  // 0.1 stays fixed.
  return sign + (fixed.size() <= sci.size() ? fixed : sci);
}
#else
template <class T>
bool number(std::string_view t, T& out) {
  if (t.empty()) return false;
  const char* first = t.data();
  if (*first == '+') ++first;  // from_chars does not take a leading plus
  auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), out);
  // The whole token has to be used up, so "12px" fails. Refusing inf and nan here matters to
  // parse_script, whose range checks are comparisons that a nan would slip through.
  return ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(out);
}
#endif

// The name needs at least one character before the extension, so ".png" alone is refused. Case
// does not matter: "A.PNG" passes.
bool ends_with_png(std::string_view f) {
  if (f.size() <= 4) return false;
  std::string_view ext = f.substr(f.size() - 4);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == '.' && lower(ext[1]) == 'p' && lower(ext[2]) == 'n' && lower(ext[3]) == 'g';
}

// A token as it can be shown in a message: at most 40 bytes, control bytes written as \xNN so
// that nothing in a script can move the terminal's cursor or ring its bell.
std::string shown(std::string_view t) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : t.substr(0, 40)) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // escaped as control bytes.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Ops expand() makes for a command: a tap three, a drag two (its down and the moving op), a wait
// one unless it is shorter than a step, anything else one.
std::uint64_t ops_for(const Command& c) {
  switch (c.kind) {
    case Command::Kind::Tap:
      return 3;
    case Command::Kind::Drag:
      return 2;
    case Command::Kind::Wait:
      return steps_for(c.seconds) == 0 ? 0 : 1;
    default:
      return 1;
  }
}

// `args` is the exact number of tokens after the name. Commands that take seconds have them as the
// last argument, which parse_script relies on.
struct Syntax {
  std::string_view name;
  Command::Kind kind;
  std::size_t args;
  const char* usage;
};
constexpr Syntax kSyntaxes[] = {
    {"wait", Command::Kind::Wait, 1, "wait SECONDS"},
    {"tap", Command::Kind::Tap, 2, "tap X Y"},
    {"down", Command::Kind::Down, 2, "down X Y"},
    {"move", Command::Kind::Move, 2, "move X Y"},
    {"up", Command::Kind::Up, 2, "up X Y"},
    {"drag", Command::Kind::Drag, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"back", Command::Kind::Back, 0, "back"},
    {"shot", Command::Kind::Shot, 1, "shot FILE.png"},
    {"quit", Command::Kind::Quit, 0, "quit"},
};

std::string too_long() {
  return "the script is too long: more than " + std::to_string(kMaxScriptOps) + " inputs and waits";
}

}  // namespace

std::uint64_t steps_for(double seconds) {
  if (!(seconds > 0.0)) return 0;
  return static_cast<std::uint64_t>(std::llround(std::min(seconds, kMaxSeconds) * 60.0));
}

Script parse_script(std::string_view text) {
  Script s;
  int line_no = 0;
  std::uint64_t ops = 0;
  std::size_t pos = 0;
  // `<=` together with the jump to size + 1 makes the last line count even without a newline. Text
  // that ends in a newline gets one more, empty pass, which does nothing.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    // Drops the commands read so far, so a script with an error never yields a partial list to
    // play.
    auto fail = [&](const std::string& why) {
      s.commands.clear();
      s.error_line = line_no;
      s.error = "line " + std::to_string(line_no) + ": " + why;
      return s;
    };
    auto tok = tokens(line);
    if (tok.empty()) continue;
    const Syntax* syntax = nullptr;
    for (const Syntax& sp : kSyntaxes)
      if (sp.name == tok[0]) syntax = &sp;
    if (!syntax) return fail("unknown command \"" + shown(tok[0]) + "\"");
    // This check also makes tok[1] exist for a shot and keeps the number loop within the five
    // slots of `v` and `f`.
    if (tok.size() - 1 != syntax->args) return fail(std::string("expected \"") + syntax->usage + "\"");

    Command c;
    c.kind = syntax->kind;
    c.line = line_no;
    if (c.kind == Command::Kind::Shot) {
      if (!ends_with_png(tok[1])) return fail("a screenshot is written as a .png file");
      c.file = std::string(tok[1]);
      if ((ops += ops_for(c)) > kMaxScriptOps) return fail(too_long());
      s.commands.push_back(std::move(c));
      continue;
    }
    // Positions are read straight as floats, so a recorded position reads back bit for bit.
    double v[5] = {};
    float f[5] = {};
    for (std::size_t i = 1; i < tok.size(); ++i) {
      // Each number is read twice: the double serves the range checks and the seconds, the float
      // becomes the position without passing through a double.
      if (!number(tok[i], v[i - 1]) || !number(tok[i], f[i - 1]))
        return fail("\"" + shown(tok[i]) + "\" is not a number");
    }
    const bool has_seconds = c.kind == Command::Kind::Wait || c.kind == Command::Kind::Drag;
    const std::size_t coords = has_seconds ? syntax->args - 1 : syntax->args;
    for (std::size_t i = 0; i < coords; ++i)
      if (std::fabs(v[i]) > kMaxCoordinate) return fail("position out of range");
    if (has_seconds) {
      double secs = v[syntax->args - 1];
      if (secs < 0.0 || secs > kMaxSeconds) return fail("seconds must be between 0 and 86400");
      c.seconds = secs;
    }
    if (coords >= 2) c.a = {f[0], f[1]};
    if (coords >= 4) c.b = {f[2], f[3]};
    if ((ops += ops_for(c)) > kMaxScriptOps) return fail(too_long());
    s.commands.push_back(std::move(c));
  }
  return s;
}

std::vector<Op> expand(const std::vector<Command>& commands) {
  std::vector<Op> ops;
  auto op = [&](Op::Kind k, eng::Vec2 p, int line) {
    Op o;
    o.kind = k;
    o.p = p;
    o.line = line;
    ops.push_back(std::move(o));
  };
  auto wait = [&](std::uint64_t n, int line) {
    // A wait of zero steps must not become an op: the player returns on every wait op, so it would
    // still cost one step.
    if (n == 0) return;
    Op o;
    o.kind = Op::Kind::Wait;
    o.steps = n;
    o.line = line;
    ops.push_back(std::move(o));
  };
  for (const Command& c : commands) {
    switch (c.kind) {
      case Command::Kind::Wait:
        wait(steps_for(c.seconds), c.line);
        break;
      case Command::Kind::Tap:
        op(Op::Kind::Down, c.a, c.line);
        // Keeps the finger down for one full step, so down and up reach the sink before different
        // steps.
        wait(1, c.line);
        op(Op::Kind::Up, c.a, c.line);
        break;
      case Command::Kind::Down:
        op(Op::Kind::Down, c.a, c.line);
        break;
      case Command::Kind::Move:
        op(Op::Kind::Move, c.a, c.line);
        break;
      case Command::Kind::Up:
        op(Op::Kind::Up, c.a, c.line);
        break;
      case Command::Kind::Drag: {
        op(Op::Kind::Down, c.a, c.line);
        Op o;
        o.kind = Op::Kind::Drag;
        o.p = c.a;
        o.to = c.b;
        // A drag of 0 seconds still gets one step, since the player divides by this count and
        // lifts the finger on the last move.
        o.steps = std::max<std::uint64_t>(1, steps_for(c.seconds));
        o.line = c.line;
        ops.push_back(std::move(o));
        break;
      }
      case Command::Kind::Back:
        op(Op::Kind::Back, {}, c.line);
        break;
      case Command::Kind::Shot: {
        Op o;
        o.kind = Op::Kind::Shot;
        o.file = c.file;
        o.line = c.line;
        ops.push_back(std::move(o));
        break;
      }
      case Command::Kind::Quit:
        op(Op::Kind::Quit, {}, c.line);
        break;
    }
  }
  return ops;
}

void ScriptPlayer::before_step(Sink& sink) {
  // A wait of n lets exactly n steps pass. With n = 2, the call that reads the op returns, the
  // next lowers the count to 1 and returns, and the one after reaches 0 and carries on with the
  // ops below.
  if (wait_left_ > 0 && --wait_left_ > 0) return;
  if (dragging_) {
    // One move a step along the line; the finger lifts with the last one.
    const Op& d = ops_[drag_op_];
    ++drag_step_;
    // With 4 steps the fractions are 0.25, 0.5, 0.75 and 1. The first move comes one step after
    // the down, which was sent from the starting point. The division is done in double to keep
    // long drags precise.
    const float f = static_cast<float>(static_cast<double>(drag_step_) / static_cast<double>(d.steps));
    sink.move(d.p + (d.to - d.p) * f);
    if (drag_step_ < d.steps) return;
    sink.up(d.to);
    // No return here: ops after the drag are done in the same call as its last move and up.
    dragging_ = false;
  }
  while (pc_ < ops_.size()) {
    const Op& o = ops_[pc_++];
    switch (o.kind) {
      case Op::Kind::Wait:
        wait_left_ = o.steps;
        return;
      case Op::Kind::Drag:
        dragging_ = true;
        drag_op_ = pc_ - 1;
        drag_step_ = 0;
        return;
      case Op::Kind::Down:
        sink.down(o.p);
        break;
      case Op::Kind::Move:
        sink.move(o.p);
        break;
      case Op::Kind::Up:
        sink.up(o.p);
        break;
      case Op::Kind::Back:
        sink.back();
        break;
      case Op::Kind::Shot:
        sink.shot(o.file);
        break;
      case Op::Kind::Quit:
        sink.quit();
        // Skips whatever follows the quit, which also makes finished() true.
        pc_ = ops_.size();
        return;
    }
  }
}

#if defined(__EMSCRIPTEN__)
std::string exact(float v) { return std::isfinite(v) ? shortest(v) : "0"; }
std::string exact(double v) { return std::isfinite(v) ? shortest(v) : "0"; }
#else
std::string exact(float v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : "0";
}

std::string exact(double v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : "0";
}
#endif

ScriptRecorder::ScriptRecorder(const std::vector<std::string>& header, std::uint64_t start)
    : last_step_(start) {
  // A header string must not contain a newline, as the text after it would be read as a command.
  for (const std::string& h : header) text_ += "# " + h + "\n";
}

// Brings the script's clock up to `step` with waits, then writes the input. An input at the same
// step as the last one gets no wait, so both are played before the same step. 90 steps become
// "wait 1.5", which steps_for turns back into 90.
void ScriptRecorder::add(std::uint64_t step, const char* what, const eng::Vec2* p) {
  // Waits longer than the reader takes are split.
  constexpr std::uint64_t kLongest = static_cast<std::uint64_t>(kMaxSeconds) * 60;
  while (step > last_step_) {
    // The longest wait is 5184000 steps. A gap of 6000000 becomes "wait 86400" and a second wait
    // of 13600 seconds for the other 816000 steps.
    const std::uint64_t n = std::min(step - last_step_, kLongest);
    text_ += "wait " + exact(static_cast<double>(n) / 60.0) + "\n";
    last_step_ += n;
  }
  text_ += what;
  if (p) text_ += " " + exact(p->x) + " " + exact(p->y);
  text_ += "\n";
}

}  // namespace desktop
