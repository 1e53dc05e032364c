#pragma once
// What must hold for any play script: it reads, or stops at a bad line that it names; what
// reads expands into ops that play. Returns the broken property, or "".
// Shared by the fuzz target and the regression test.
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

}  // namespace fuzz_script

inline std::string Check_Script(std::string_view text) {
  const desktop::Script s = desktop::parse_script(text);
  if (!s.ok()) return s.error.empty() ? "a bad line without a message" : "";
  // The first few thousand steps, as the program would play them.
  desktop::ScriptPlayer player(desktop::expand(s.commands));
  fuzz_script::Null_Sink sink;
  for (int i = 0; i < 4000 && !player.finished(); ++i) player.before_step(sink);
  return "";
}
