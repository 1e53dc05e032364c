#include "screens/Level_Order.h"

#include <cstdint>
#include <optional>

namespace {

bool Is_Forbidden(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  for (char d : kOrder_Delimiters) {
    if (static_cast<unsigned char>(d) == c) return true;
  }
  return false;
}

bool Is_Space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal integer at the start of the entry: leading white space and a sign allowed, trailing
// bytes ignored. nullopt when there is no number at all; values beyond int saturate (they are
// out of range for a level id either way).
std::optional<std::int64_t> Read_Leading_Int(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && Is_Space(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  std::int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (value < (std::int64_t{1} << 40)) value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

Order_Parse Invalid(Order_Verdict v) {
  Order_Parse p;
  p.verdict = v;
  return p;
}

}  // namespace

Order_Parse Parse_Level_Order(std::string_view text) {
  Order_Parse out;
  // Split byte by byte at the commas; entry 0 stays empty.
  int k = 1;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Is_Forbidden(c)) return Invalid(Order_Verdict::Forbidden_Byte);
    if (c == ',') {
      // The table ends at entry 49: a fiftieth entry cannot be a sensible order.
      if (++k >= kOrder_Table_Size) return Invalid(Order_Verdict::Too_Many_Entries);
    } else {
      out.entries[k].push_back(ch);
    }
  }
  out.entry_count = k;

  // Entries beyond the ninth only take part in this test.
  for (int i = 1; i <= k; ++i) {
    for (int j = i + 1; j <= k; ++j) {
      if (out.entries[i] == out.entries[j]) return Invalid(Order_Verdict::Repeated_Entry);
    }
  }

  bool seen[kLevel_Count + 1] = {};
  for (int j = 1; j <= kLevel_Count; ++j) {
    const auto value = Read_Leading_Int(out.entries[j]);
    if (!value) return Invalid(Order_Verdict::Unreadable_Entry);
    if (*value > kLevel_Count || *value <= 0) return Invalid(Order_Verdict::Out_Of_Range);
    // "09" and "9" differ in their bytes but name the same level; letting both through would
    // leave one slot empty and one level off the map.
    if (seen[*value]) return Invalid(Order_Verdict::Repeated_Entry);
    seen[*value] = true;
    out.ids[j - 1] = static_cast<int>(*value);
  }
  return out;
}

const char* Order_Verdict_Name(Order_Verdict v) {
  switch (v) {
    case Order_Verdict::Valid:
      return "valid";
    case Order_Verdict::Forbidden_Byte:
      return "forbidden byte";
    case Order_Verdict::Too_Many_Entries:
      return "too many entries";
    case Order_Verdict::Repeated_Entry:
      return "repeated entry";
    case Order_Verdict::Unreadable_Entry:
      return "unreadable entry";
    case Order_Verdict::Out_Of_Range:
      return "entry out of range";
  }
  return "?";
}
