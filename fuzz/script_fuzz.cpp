// Play scripts for `tobrella --script`: any bytes read as commands or stop at a bad line with its
// number, never a crash; what reads is expanded into the steps the player feeds the game.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/script.h"
#include "fuzz/check.h"

namespace {

struct Null_Sink : desktop::ScriptPlayer::Sink {
  void down(eng::Vec2) override {}
  void move(eng::Vec2) override {}
  void up(eng::Vec2) override {}
  void back() override {}
  void shot(const std::string&) override {}
  void quit() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const desktop::Script s = desktop::parse_script(text);
  if (!s.ok()) {
    FUZZ_CHECK(s.error_line > 0);
    FUZZ_CHECK(!s.error.empty());
    return 0;
  }
  const std::vector<desktop::Op> ops = desktop::expand(s.commands);
  // Play the first few thousand steps, as the program would.
  desktop::ScriptPlayer player(ops);
  Null_Sink sink;
  for (int i = 0; i < 4000 && !player.finished(); ++i) player.before_step(sink);
  return 0;
}
