#pragma once
// The level order the host hands the level map: nine distinct level ids 1 to 9 separated by
// commas ("9,1,2,4,3,5,6,8,7"). Anything else means the default order 1 to 9. The parser is a
// pure function so it can be tested and fuzzed without a scene.
#include <array>
#include <string>
#include <string_view>

#include "app/globals.h"

// Bytes that may not appear anywhere in the order text: space, minus sign U+2212, ASCII
// punctuation, left single quote U+2018, right double quote U+201D (37 bytes of UTF-8).
inline constexpr std::string_view kOrder_Delimiters =
    " \xE2\x88\x92!@#$%^&*()+=-[\xE2\x80\x98;/.{}|:\xE2\x80\x9D<>?`~]";
static_assert(kOrder_Delimiters.size() == 37);

// Room for entries 0 to 49; entry 0 always stays empty, entries 1 to 9 are the order.
inline constexpr int kOrder_Table_Size = 50;
using Order_Table = std::array<std::string, kOrder_Table_Size>;
// ids[j - 1] = the level id standing at map position j.
using Level_Ids = std::array<int, kLevel_Count>;

// 1, 2, ... kLevel_Count.
constexpr Level_Ids Default_Level_Order() {
  Level_Ids ids{};
  for (int j = 0; j < kLevel_Count; ++j) ids[static_cast<std::size_t>(j)] = j + 1;
  return ids;
}

enum class Order_Verdict {
  Valid,
  Forbidden_Byte,    // a delimiter byte or an ASCII letter
  Too_Many_Entries,  // more comma-separated entries than the table holds
  Repeated_Entry,    // two entries with the same bytes, or two entries naming the same level
  Unreadable_Entry,  // one of entries 1 to 9 does not start with a number (an empty one, say)
  Out_Of_Range,      // one of entries 1 to 9 is 0 or above 9
};

struct Order_Parse {
  Order_Verdict verdict = Order_Verdict::Valid;
  // The text split at the commas (as far as it was read). Meaningful only when valid.
  Order_Table entries;
  int entry_count = 0;
  // The order when valid; the default order otherwise.
  Level_Ids ids = Default_Level_Order();
  bool valid() const { return verdict == Order_Verdict::Valid; }
};

Order_Parse Parse_Level_Order(std::string_view text);
const char* Order_Verdict_Name(Order_Verdict v);
