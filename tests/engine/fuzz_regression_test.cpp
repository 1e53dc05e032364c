// Every input that once broke the settings reader or the particle reader, and every seed of
// their fuzz targets, read again with the same checks the fuzzers make.
#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "fuzz/inputs.h"
#include "fuzz/particles_check.h"
#include "fuzz/settings_check.h"
#include "test_engine.h"

namespace {

const std::string kFuzzDir = TB_TEST_DATA "/../../fuzz";

TEST(FuzzRegression, SettingsFiles) {
  const auto inputs = Fuzz_Inputs(kFuzzDir, "settings");
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << kFuzzDir;
  for (const auto& [file, text] : inputs) EXPECT_EQ(Check_Settings(text), "") << file;
}

TEST(FuzzRegression, ParticleFiles) {
  const auto inputs = Fuzz_Inputs(kFuzzDir, "particles");
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << kFuzzDir;
  eng::set_log_to_stderr(false);
  eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), eng::EngineConfig{});
  engine.stage().run_first(std::make_unique<eng::Scene>("Fuzz"));
  for (const auto& [file, text] : inputs) EXPECT_EQ(Check_Particles(engine, text), "") << file;
  eng::set_log_to_stderr(true);
}

}  // namespace
