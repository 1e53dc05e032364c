#pragma once
// Particle definitions as XML property lists, the format particle editors save.
#include <string>

#include "catalogue.h"

namespace assetgen {

bool known_particle_style(const std::string& style);
// The plist text for the entry's style, with overrides from the entry (texture=, color=, ...).
std::string particle_plist(const Entry& e);

}  // namespace assetgen
