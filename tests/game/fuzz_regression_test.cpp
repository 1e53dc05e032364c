// Every level-order text that once broke the parser, and every seed of its fuzz target, read
// again with the same checks the fuzzer makes.
#include <gtest/gtest.h>

#include "fuzz/inputs.h"
#include "fuzz/level_order_check.h"

namespace {

TEST(FuzzRegression, LevelOrders) {
  const auto inputs = Fuzz_Inputs(TB_SOURCE_DIR "/fuzz", "level_order");
  ASSERT_FALSE(inputs.empty());
  for (const auto& [file, text] : inputs) EXPECT_EQ(Check_Level_Order(text), "") << file;
}

}  // namespace
