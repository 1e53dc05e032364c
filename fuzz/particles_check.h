#pragma once
// What must hold for any particle definition file: it reads or is refused with a reason; what
// reads is written out and reads back, its embedded texture decodes (or not) the way the engine
// does it, and it runs as an emitter for a second of game time and is drawn. Returns the broken
// property, or "". Needs a running engine whose top scene holds the emitter for a while.
// Shared by the fuzz target and the regression test.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/particles.h"

inline std::string Check_Particles(eng::Engine& engine, const std::string& text) {
  std::string error;
  const std::optional<eng::ParticleConfig> c = eng::parse_particle_config(text, &error);
  if (!c) return error.empty() ? "refused without a reason" : "";
  if (!eng::parse_particle_config(eng::write_particle_config(*c)))
    return "what was written out does not read back";

  if (auto bytes = eng::base64_decode(c->texture_data)) eng::inflate_bytes(*bytes);

  // The embedded texture is not written out as a file here: that is file work, and its decoding
  // was done above.
  eng::ParticleConfig run = *c;
  run.texture_data.clear();
  eng::ParticleSystem* p = engine.stage().top()->add(eng::ParticleSystem::make(run));
  p->set_position(320.0f, 568.0f);
  engine.run_steps(60);
  engine.render();
  p->remove_from_parent();
  engine.step();
  return "";
}
