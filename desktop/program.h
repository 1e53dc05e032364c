#pragma once
// The tobrella program: window or headless, the fixed-step loop, scripts, recordings and the
// events file.
#include <string>
#include <vector>

#include "desktop/options.h"

namespace desktop {

// Runs the game until it ends; returns the process exit code (0 fine, 1 could not start,
// 2 bad arguments or script).
int run(const Options& options);
int run(const std::vector<std::string>& args);

// Folders searched for the game's files, in order: $TOBRELLA_ASSETS, "assets" next to the
// program, the installed share/tobrella/assets, the build's generated assets.
std::vector<std::string> asset_dirs();

}  // namespace desktop
