// Particle definition files: any bytes give a definition or a refusal, never a crash. A
// definition that reads is written out and read back, its embedded texture is decoded the way
// the engine does, and it is run as an emitter for a second of game time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/headless/headless_backend.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/ui/particles.h"
#include "fuzz/check.h"

namespace {

eng::Engine& Fuzz_Engine() {
  static eng::Engine* engine = [] {
    eng::set_log_to_stderr(false);
    auto* e = new eng::Engine(std::make_unique<eng::HeadlessBackend>(), eng::EngineConfig{});
    e->stage().run_first(std::make_unique<eng::Scene>("Fuzz"));
    return e;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::Engine& engine = Fuzz_Engine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<eng::ParticleConfig> c = eng::parse_particle_config(text, &error);
  if (!c) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(eng::parse_particle_config(eng::write_particle_config(*c)).has_value());

  if (auto bytes = eng::base64_decode(c->texture_data)) eng::inflate_bytes(*bytes);

  // The texture is not written out: that is file work, and the decoding was done above.
  eng::ParticleConfig run = *c;
  run.texture_data.clear();
  eng::ParticleSystem* p = engine.stage().top()->add(eng::ParticleSystem::make(run));
  p->set_position(320.0f, 568.0f);
  engine.run_steps(60);
  engine.render();
  p->remove_from_parent();
  engine.step();
  return 0;
}
