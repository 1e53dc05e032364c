// Every play script that once broke the script reader, and every seed of its fuzz target, read
// again with the same checks the fuzzer makes.
#include <gtest/gtest.h>

#include "fuzz/inputs.h"
#include "fuzz/script_check.h"

namespace {

TEST(FuzzRegression, PlayScripts) {
  const auto inputs = Fuzz_Inputs(TB_GOLDEN_DIR "/../../../fuzz", "script");
  ASSERT_FALSE(inputs.empty());
  for (const auto& [file, text] : inputs) EXPECT_EQ(Check_Script(text), "") << file;
}

}  // namespace
