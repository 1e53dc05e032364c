/*
 * Pairs fixed texts with the ids and the verdict each must give, and has a helper that lengthens a
 * text with further numbers. A refused text is paired with the plain 1 to 9 order, so falling back
 * to it is checked too.
 */
#pragma once
// Level-order texts the host might send, with the order the level map must end up showing.
// Shared by the parser test and the level-map test.
#include <string>
#include <vector>

#include "screens/Level_Order.h"

struct Order_Case {
  const char* what;
  std::string text;
  Level_Ids ids;  // ids[j - 1] = level on slot j
  bool valid;
};

// Puts a comma before each number, so the result can be appended straight to an order: 10 to 12
// gives ",10,11,12", and a first above last gives an empty text.
inline std::string Numbers_From(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) s += "," + std::to_string(i);
  return s;
}

inline const std::vector<Order_Case>& Order_Cases() {
  static const Level_Ids kDefault{1, 2, 3, 4, 5, 6, 7, 8, 9};
  static const Level_Ids kShuffled{9, 1, 2, 4, 3, 5, 6, 8, 7};
  // The limit is tested from both sides: nine ids plus 10 to 49 make 49 entries, still accepted,
  // and 10 to 50 make 50, refused.
  static const std::vector<Order_Case> cases = {
      {"shuffled", "9,1,2,4,3,5,6,8,7", kShuffled, true},
      {"tenth entry only joins the repeat test", "1,2,3,4,5,6,7,8,9,10", kDefault, true},
      {"trailing newline is ignored by the number reader", "9,1,2,4,3,5,6,8,7\n", kShuffled, true},
      {"49 entries fit the table", "9,1,2,4,3,5,6,8,7" + Numbers_From(10, 49), kShuffled, true},
      {"space after a comma", "9, 1,2,4,3,5,6,8,7", kDefault, false},
      {"repeated id", "1,2,3,4,5,6,7,8,8", kDefault, false},
      {"same id written twice differently", "09,1,2,4,3,5,6,8,9", kDefault, false},
      {"eight entries", "1,2,3,4,5,6,7,8", kDefault, false},
      {"letter", "9,1,2,4,3,5,6,8,7a", kDefault, false},
      {"minus sign U+2212",
       "9,1,2,4,3,5,6,8,\xE2\x88\x92"
       "7",
       kDefault, false},
      {"right double quote U+201D",
       "\xE2\x80\x9D"
       "9,1,2,4,3,5,6,8,7",
       kDefault, false},
      {"zero", "0,1,2,3,4,5,6,7,8", kDefault, false},
      {"ten", "10,1,2,3,4,5,6,7,8", kDefault, false},
      {"empty", "", kDefault, false},
      {"50 entries overflow the table", "9,1,2,4,3,5,6,8,7" + Numbers_From(10, 50), kDefault, false},
      {"60 entries", "9,1,2,4,3,5,6,8,7" + Numbers_From(10, 60), kDefault, false},
  };
  return cases;
}
