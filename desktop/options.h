#pragma once
// Command-line options of the tobrella program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace desktop {

struct Options {
  bool help = false;
  bool headless = false;
  std::string script;  // --script FILE
  std::string record;  // --record FILE
  std::string events;  // --events FILE
  std::optional<std::uint32_t> seed;
  std::optional<eng::Size> device;
  std::optional<std::string> level_order;
  bool online = false;
  std::optional<std::string> settings_dir;
  std::string start;          // --start CLASS
  bool ads_frames = false;    // --ads frames
  bool vsync = true;          // --no-vsync
  bool shot_alpha = false;    // --shot-alpha
  std::string render_driver;  // --renderer NAME
  // --parental-gate / --no-parental-gate; unset = on in a window, off headless.
  std::optional<bool> parental_gate;
};

struct ParsedOptions {
  Options options;
  std::string error;  // non-empty: the arguments could not be read
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string help_text();

}  // namespace desktop
