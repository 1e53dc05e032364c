// Particle definition files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/backend/headless/headless_backend.h"
#include "engine/platform/log.h"
#include "fuzz/particles_check.h"

namespace {

// One engine for the whole run, with a scene to hold each emitter while it runs.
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
  const std::string broken =
      Check_Particles(Fuzz_Engine(), std::string(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "particles: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
