/*
 * Tests the level-order parser on its own, with no scene built: first against the shared table of
 * named texts, then against thousands of generated ones. Both tests look at the ids as well as the
 * verdict, because a refused text must still give an order the map can show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "screens/Level_Order.h"
#include "tests/game/screens_order_cases.h"

TEST(LevelOrder, EdgeCaseTexts) {
  for (const auto& c : Order_Cases()) {
    SCOPED_TRACE(c.what);
    const Order_Parse p = Parse_Level_Order(c.text);
    EXPECT_EQ(p.valid(), c.valid) << Order_Verdict_Name(p.verdict);
    EXPECT_EQ(p.ids, c.ids);
  }
}

// Any bytes at all: never more than the table, always nine distinct ids 1..9.
TEST(LevelOrder, ArbitraryBytesAlwaysGiveAPermutation) {
  // The seed is fixed, so a failing round can be repeated with the same standard library.
  std::mt19937 rng(7);
  const std::string alphabet = std::string("0123456789,,,\t\n\x01\xE2\x80\xC3\xA9") + '\0';
  int valid = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string text;
    // Rounds 0, 3, 6 draw from the alphabet, 1, 4, 7 from the 256 byte values, and 2, 5, 8 damage
    // a valid order: 2000 rounds of each kind.
    if (round % 3 == 2) {
      // A valid order with a few bytes changed, inserted or dropped.
      Level_Ids ids = Default_Level_Order();
      std::shuffle(ids.begin(), ids.end(), rng);
      for (int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
      // Zero to three edits; about one text in four stays whole, some 500 of 2000, which feeds the
      // count of valid texts checked at the end.
      for (int m = static_cast<int>(rng() % 4); m > 0 && !text.empty(); --m) {
        const std::size_t at = rng() % text.size();
        const char b = alphabet[rng() % alphabet.size()];
        switch (rng() % 3) {
          case 0:
            text[at] = b;
            break;
          case 1:
            text.insert(text.begin() + static_cast<long>(at), b);
            break;
          default:
            text.erase(at, 1);
            break;
        }
      }
    } else {
      const int len = static_cast<int>(rng() % 200);
      for (int i = 0; i < len; ++i) {
        text += (round % 3) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
      }
    }
    const Order_Parse p = Parse_Level_Order(text);
    Level_Ids sorted = p.ids;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, Default_Level_Order()) << "text: " << text;
    valid += p.valid();
    ASSERT_LT(p.entry_count, kOrder_Table_Size);
  }
  EXPECT_GT(valid, 100);  // the mutated orders really reach the valid path
}
