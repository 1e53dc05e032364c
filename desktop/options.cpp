/*
 * Turns the argument list into ParsedOptions in one pass from left to right, and holds the help
 * text. Options with a value also consume the next argument, and numbers and sizes must match in
 * full. The first problem ends the pass with error set, so a caller must check error before using
 * the options. Settings whose default depends on the kind of run stay unset here when not given,
 * for the code that uses them to settle.
 */
#include "desktop/options.h"

#include <charconv>

namespace desktop {
namespace {

bool parse_u32(const std::string& s, std::uint32_t& out) {
  // from_chars takes no leading space or sign, and reports 4294967296 as out of range. It stops
  // quietly at the first other character, so the end pointer is checked too: "12ab" is refused,
  // although out already holds 12 by then.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool parse_device(const std::string& s, eng::Size& out) {
  // Splits at the first x: "640x1136" gives 640 and 1136. A missing side leaves an empty string
  // and a second x leaves "2x3" as the height, and parse_u32 refuses both.
  auto x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  std::uint32_t w = 0, h = 0;
  if (!parse_u32(s.substr(0, x), w) || !parse_u32(s.substr(x + 1), h)) return false;
  // Both limits are inclusive. They are tested on the integers, and whole numbers this small
  // convert to float exactly; out is left alone when the size is refused.
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  out = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}

}  // namespace

std::string help_text() {
  // The defaults named in this text are written by hand, so a change to a default or an option has
  // to be made here as well.
  return R"(Usage: tobrella [options]

A school-day touch game for children aged 2 to 6. Mouse or touch screen is the finger;
Escape or Backspace is the back key.

Options:
  --help               show this text
  --headless           no window and no sound device (runs as fast as it can)
  --script FILE        play the inputs in FILE (see README: wait, tap, down, move, up, drag,
                       back, shot, quit); a headless run ends with the script
  --record FILE        write every input fed to the game to FILE, in the script format, so the
                       session can be replayed step for step with --script
  --events FILE        write what happens (scenes, sounds, music, volumes, host calls, log
                       lines, touches, keys) to FILE as JSON lines
  --seed N             seed of the random source (default: 1 headless, the clock otherwise)
  --device WxH         the screen size the game fits itself to (default: the window's size;
                       640x1136 headless)
  --level-order TEXT   the level order the built-in host answers ("1,2,...,9")
  --online             the built-in host reports an internet connection
  --offline            the built-in host reports no connection (default)
  --settings DIR       folder of the settings file (default: ~/.local/share/tobrella for a
                       window, in memory when headless)
  --start CLASS        start at the named scene instead of the loading screen (for testers)
  --ads off|frames     draw labelled frames where ads would show, or nothing (default off)
  --no-vsync           do not wait for the display between frames
  --renderer NAME      SDL render driver to use (software, opengl, opengles2, ...)
  --parental-gate      ask a grown-up's question before any web page opens (the default
                       with a window)
  --no-parental-gate   open pages at once (the default headless; for testers)
  --shot-alpha         screenshots keep the frame's alpha, 0 where nothing covers the screen
                       (for testers)
)";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the argument after the current one and moves i onto it, so the loop does not take it
    // for an option. It is taken as it stands, even if it starts with dashes. On false the error
    // is already set and the caller only has to return.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Only noted here: the pass goes on, so a bad argument after --help is still reported as an
      // error.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return r;
    } else if (a == "--record") {
      if (!value(o.record)) return r;
    } else if (a == "--events") {
      if (!value(o.events)) return r;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      std::uint32_t s = 0;
      if (!parse_u32(v, s)) {
        r.error = "--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"";
        return r;
      }
      // Set only when given, so an explicit --seed 1 stays distinct from no seed at all.
      o.seed = s;
    } else if (a == "--device") {
      if (!value(v)) return r;
      eng::Size d;
      if (!parse_device(v, d)) {
        r.error = "--device needs WIDTHxHEIGHT in pixels (16 to 16384), not \"" + v + "\"";
        return r;
      }
      o.device = d;
    } else if (a == "--level-order") {
      if (!value(v)) return r;
      o.level_order = v;
    } else if (a == "--online") {
      o.online = true;
    } else if (a == "--offline") {
      // Each switch simply overwrites the field, so of --online and --offline the later one wins.
      o.online = false;
    } else if (a == "--settings") {
      if (!value(v)) return r;
      o.settings_dir = v;
    } else if (a == "--start") {
      if (!value(o.start)) return r;
    } else if (a == "--ads") {
      if (!value(v)) return r;
      if (v == "off") {
        o.ads_frames = false;
      } else if (v == "frames") {
        o.ads_frames = true;
      } else {
        r.error = "--ads is off or frames, not \"" + v + "\"";
        return r;
      }
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--parental-gate") {
      // Stored even where it equals the default, because unset means the choice follows
      // --headless, which may come later in the arguments.
      o.parental_gate = true;
    } else if (a == "--no-parental-gate") {
      o.parental_gate = false;
    } else if (a == "--shot-alpha") {
      o.shot_alpha = true;
    } else if (a == "--renderer") {
      if (!value(o.render_driver)) return r;
    } else {
      // Names are compared whole and there are no positional arguments, so "--seed=5" and a bare
      // file name both end up here.
      r.error = "unknown option \"" + a + "\" (see --help)";
      return r;
    }
  }
  return r;
}

}  // namespace desktop
