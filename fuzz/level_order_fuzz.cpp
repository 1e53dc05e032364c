// The level-order text from the host: any bytes give either a valid order (nine distinct ids 1
// to 9) or the default order, never a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "screens/Level_Order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Order_Parse p = Parse_Level_Order(text);
  FUZZ_CHECK(Order_Verdict_Name(p.verdict) != nullptr);
  if (p.valid()) {
    Level_Ids sorted = p.ids;
    std::sort(sorted.begin(), sorted.end());
    FUZZ_CHECK(sorted == Default_Level_Order());
    FUZZ_CHECK(p.entry_count >= 9 && p.entry_count <= kOrder_Table_Size);
    FUZZ_CHECK(p.entries[0].empty());
    // What was accepted reads back the same.
    const Order_Parse again = Parse_Level_Order(text);
    FUZZ_CHECK(again.valid() && again.ids == p.ids);
  } else {
    FUZZ_CHECK(p.ids == Default_Level_Order());
  }
  return 0;
}
