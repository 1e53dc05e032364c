#pragma once
// What must hold for any level-order text: either a valid order (nine distinct ids 1 to 9,
// read the same way twice) or the default order. Returns the broken property, or "".
// Shared by the fuzz target and the regression test.
#include <algorithm>
#include <string>
#include <string_view>

#include "screens/Level_Order.h"

inline std::string Check_Level_Order(std::string_view text) {
  const Order_Parse p = Parse_Level_Order(text);
  if (Order_Verdict_Name(p.verdict) == nullptr) return "a verdict without a name";
  if (!p.valid()) return p.ids == Default_Level_Order() ? "" : "refused, but the order is not the default";
  Level_Ids sorted = p.ids;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != Default_Level_Order()) return "accepted, but the ids are not 1 to 9 once each";
  if (p.entry_count < 9 || p.entry_count > kOrder_Table_Size)
    return "accepted with an entry count out of range";
  if (!p.entries[0].empty()) return "accepted with something in entry 0";
  const Order_Parse again = Parse_Level_Order(text);
  if (!again.valid() || again.ids != p.ids) return "the same text reads differently the second time";
  return "";
}
