// Embedded particle textures are inflated by stb_image's zlib reader in the web build (no zlib).
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/ui/particles.h"

#define STBI_ONLY_PNG
#include <stb_image.h>

namespace eng {

std::optional<std::string> inflate_bytes(const std::string& data) {
  // A texture bigger than this is not something a particle file should carry.
  constexpr std::size_t kLimit = 64u << 20;
  if (data.size() < 2 || data.size() > kLimit) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t at = 0;
  bool raw = false;
  if (p[0] == 0x1f && p[1] == 0x8b) {
    // gzip: a header to step over, then raw deflate data.
    if (data.size() < 18 || p[2] != 8) return std::nullopt;
    const unsigned flags = p[3];
    at = 10;
    if (flags & 4) {
      if (at + 2 > data.size()) return std::nullopt;
      at += 2 + (p[at] | (p[at + 1] << 8));
    }
    for (unsigned bit : {8u, 16u}) {
      if (!(flags & bit)) continue;
      while (at < data.size() && p[at] != 0) ++at;
      ++at;
    }
    if (flags & 2) at += 2;
    if (at >= data.size()) return std::nullopt;
    raw = true;
  }
  int len = 0;
  const char* in = data.data() + at;
  const int in_len = static_cast<int>(data.size() - at);
  char* out = raw ? stbi_zlib_decode_noheader_malloc(in, in_len, &len)
                  : stbi_zlib_decode_malloc_guesssize_headerflag(in, in_len, 16384, &len, 1);
  if (!out) return std::nullopt;
  std::optional<std::string> result;
  if (len >= 0 && static_cast<std::size_t>(len) <= kLimit)
    result = std::string(out, static_cast<std::size_t>(len));
  std::free(out);
  return result;
}

}  // namespace eng
