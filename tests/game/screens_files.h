#pragma once
// The particle files the title screen and the level map start, written into a temporary folder
// the driver searches first, so the tests see real emitters whatever the generated assets hold.
#include <memory>
#include <string>

#include "engine/ui/particles.h"
#include "support/driver.h"
#include "support/test_files.h"

inline Driver::Options Screens_Options(const Temp_Folder& folder) {
  eng::ParticleConfig c;
  c.max_particles = 20;
  c.duration = -1.0f;
  c.life = 0.5f;
  c.speed = 50.0f;
  for (const char* name :
       {"PlayParticle.plist", "Tool_Complete.plist", "Level_Object_Particle.plist", "sleeping_node.plist"}) {
    folder.write(name, eng::write_particle_config(c));
  }
  Driver::Options o;
  o.extra_resource_paths.push_back(folder.path());
  return o;
}
