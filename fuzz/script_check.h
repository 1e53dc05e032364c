#pragma once
// What must hold for any play script: it reads, or stops at a bad line that it names; what
// reads expands into ops that play, in memory in proportion to what a script can sensibly ask
// for. Returns the broken property, or "". Shared by the fuzz target and the regression test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/script.h"

namespace fuzz_script {

struct Null_Sink : desktop::ScriptPlayer::Sink {
  void down(eng::Vec2) override {}
  void move(eng::Vec2) override {}
  void up(eng::Vec2) override {}
  void back() override {}
  void shot(const std::string&) override {}
  void quit() override {}
};

// More ops than this held at once is a script the program cannot play without running out of
// memory on a small machine (each op is some 60 bytes); the reader refuses such a script.
inline constexpr std::uint64_t kMaxOps = desktop::kMaxScriptOps;

// The ops expand() makes: one per command, a tap three, a drag two (its down, and one op the
// player moves along step by step). Kept in step with desktop/script.cpp (the check below says
// when it is not).
inline std::uint64_t Ops_Needed(const std::vector<desktop::Command>& commands) {
  std::uint64_t n = 0;
  for (const desktop::Command& c : commands) {
    switch (c.kind) {
      case desktop::Command::Kind::Tap:
        n += 3;
        break;
      case desktop::Command::Kind::Drag:
        n += 2;
        break;
      case desktop::Command::Kind::Wait:
        n += desktop::steps_for(c.seconds) == 0 ? 0 : 1;
        break;
      default:
        n += 1;
        break;
    }
  }
  return n;
}

}  // namespace fuzz_script

inline std::string Check_Script(std::string_view text) {
  const desktop::Script s = desktop::parse_script(text);
  if (!s.ok()) return s.error.empty() ? "a bad line without a message" : "";
  const std::uint64_t needed = fuzz_script::Ops_Needed(s.commands);
  if (needed > fuzz_script::kMaxOps)
    return "the script expands into " + std::to_string(needed) +
           " ops held at once (a long drag keeps every step)";
  const std::vector<desktop::Op> ops = desktop::expand(s.commands);
  if (ops.size() != needed) return "expand() changed: bring Ops_Needed in fuzz/script_check.h up to date";
  // The first few thousand steps, as the program would play them.
  desktop::ScriptPlayer player(ops);
  fuzz_script::Null_Sink sink;
  for (int i = 0; i < 4000 && !player.finished(); ++i) player.before_step(sink);
  return "";
}
