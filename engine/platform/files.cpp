/*
 * Finds and reads game files as bytes, and works out from a PNG's first bytes how large the
 * picture is. Lookups try memory, then the host's source, which searches its folders in the order
 * added. No pixels are decoded: png_size reads the header, png_part builds on it, and the layout
 * and budget answers build on both. The chunk builders must stay in step with find_own_chunk,
 * which reads back what they write.
 */
#include "engine/platform/files.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace eng {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Adds a slash only where one is needed: "art" and "art/" both give "art/a.png" for "a.png".
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::optional<std::string> FileSource::read_head(const std::string& name, std::size_t n) const {
  auto all = read(name);
  if (all && all->size() > n) all->resize(n);
  return all;
}

FolderSource::FolderSource(const std::vector<std::string>& dirs) {
  for (const auto& d : dirs) add_folder(d);
}

void FolderSource::add_folder(const std::string& dir) {
  if (dir.empty()) return;
  for (const auto& p : folders_) {
    // A repeated folder keeps its first place in the search order. The match is on text alone, so
    // "art" and "art/" count as two.
    if (p == dir) return;
  }
  folders_.push_back(dir);
}

std::optional<std::string> FolderSource::find(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') {
    if (is_regular_file(name)) return name;
    return std::nullopt;
  }
  for (const auto& dir : folders_) {
    std::string full = join(dir, name);
    if (is_regular_file(full)) return full;
  }
  return std::nullopt;
}

std::optional<std::string> FolderSource::read(const std::string& name) const {
  auto path = find(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // An empty file sets the fail state on `out`, not `in`, so it gives an empty string, not
  // nullopt.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<std::string> FolderSource::read_head(const std::string& name, std::size_t n) const {
  auto path = find(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  // Running into the end of a short file sets eof and fail but not bad, so it still counts: a
  // 10-byte file asked for 81 gives 10, and head is cut to that.
  if (in.bad()) return std::nullopt;
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

std::optional<std::string> Files::read(const std::string& name) const {
  auto it = memory_.find(name);
  // A file in memory hides one of the same name in the source.
  if (it != memory_.end()) return it->second;
  return source_ ? source_->read(name) : std::nullopt;
}

bool Files::exists(const std::string& name) const {
  return memory_.count(name) > 0 || (source_ && source_->exists(name));
}

std::optional<std::string> Files::read_head(const std::string& name, std::size_t n) const {
  auto it = memory_.find(name);
  if (it != memory_.end()) return it->second.substr(0, n);
  return source_ ? source_->read_head(name, n) : std::nullopt;
}

namespace {

constexpr std::size_t kPngHeaderEnd = 33;  // signature (8), IHDR: length, type, 13 bytes, CRC
constexpr char kLayoutType[] = "tbSz";
constexpr char kPartType[] = "tbAt";

std::uint32_t be32_at(const unsigned char* p) {
  // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would
  // overflow when shifted by 24.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// The CRC-32 that PNG chunks carry (over the type and the data).
std::uint32_t png_crc(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

namespace {

// Our own chunks come right after the PNG header, "tbSz" first when both are there. Where the one
// of `type` starts in `head`, if it is there and whole (its length, type, data and CRC).
const unsigned char* find_own_chunk(std::string_view head, const char* type, std::uint32_t data_len) {
  std::size_t at = kPngHeaderEnd;
  // The 12 bytes are length, type and CRC, so the reads below stay inside head. With both chunks
  // present, `at` goes from 33 to 53, and the second ends at 53 + 28 = 81, which is kPngHeadBytes.
  for (int i = 0; i < 2 && at + 12 <= head.size(); ++i) {
    const auto* c = reinterpret_cast<const unsigned char*>(head.data()) + at;
    const std::uint32_t len = be32_at(c);
    const std::string_view t(head.data() + at + 4, 4);
    // A chunk of the right type but another length counts as absent, so no problem text is made
    // for it.
    if (t == type) return len == data_len && at + 12 + len <= head.size() ? c : nullptr;
    // Only a "tbSz" of 8 bytes may be stepped over; a "tbAt" in front of it ends the search.
    if (t != kLayoutType || len != 8) return nullptr;
    at += 12 + len;
  }
  return nullptr;
}

// Needs a whole chunk, as find_own_chunk returns. With len 8 the CRC covers bytes 4 to 15 and is
// stored at 16.
bool chunk_crc_ok(const unsigned char* chunk) {
  const std::uint32_t len = be32_at(chunk);
  return png_crc(chunk + 4, 4 + len) == be32_at(chunk + 8 + len);
}

std::string size_text(std::uint64_t w, std::uint64_t h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

std::optional<PngPart> png_part(std::string_view head, std::string* problem) {
  auto pixels = png_size(head);
  if (!pixels) return std::nullopt;
  const unsigned char* chunk = find_own_chunk(head, kPartType, 16);
  if (!chunk) return std::nullopt;
  // Held in 64 bits so the sums below cannot wrap: x = 4294967295 plus 2 pixels stays past w
  // instead of becoming 1.
  const std::uint64_t w = be32_at(chunk + 8), h = be32_at(chunk + 12), x = be32_at(chunk + 16),
                      y = be32_at(chunk + 20);
  const auto pw = static_cast<std::uint64_t>(pixels->first), ph = static_cast<std::uint64_t>(pixels->second);
  std::string why;
  // For example, 100x50 pixels at 20,10 reach 120 and 60 and fit in 200x100; at 150,10 they reach
  // 250 and are refused. The budget also keeps w and h at 16777216 or less, so the int casts below
  // hold.
  if (!chunk_crc_ok(chunk)) {
    why = "the place of its pixels is damaged";
  } else if (x + pw > w || y + ph > h || !within_picture_budget(w, h)) {
    why = "its " + size_text(pw, ph) + " pixels do not fit at " + std::to_string(x) + "," +
          std::to_string(y) + " in " + size_text(w, h);
  }
  if (!why.empty()) {
    if (problem) *problem = why + "; taken as the whole picture";
    return std::nullopt;
  }
  return PngPart{static_cast<int>(w), static_cast<int>(h), static_cast<int>(x),
                 static_cast<int>(y), pixels->first,       pixels->second};
}

std::optional<std::pair<int, int>> png_pixels(std::string_view head) {
  if (auto part = png_part(head)) return std::make_pair(part->whole_w, part->whole_h);
  return png_size(head);
}

std::optional<std::pair<int, int>> png_layout_size(std::string_view head, std::string* problem) {
  std::string part_problem;
  const auto part = png_part(head, &part_problem);
  const auto pixels =
      part ? std::make_optional(std::make_pair(part->whole_w, part->whole_h)) : png_size(head);
  if (!pixels) return pixels;
  // From here `problem` is overwritten, with empty text if the part was fine; for a file that is
  // not a PNG it is left as it was.
  if (problem) *problem = part_problem;
  const unsigned char* chunk = find_own_chunk(head, kLayoutType, 8);
  if (!chunk) return pixels;
  const std::uint32_t w = be32_at(chunk + 8), hgt = be32_at(chunk + 12);
  std::string why;
  // The size is held against the whole picture, not the stored part, and in 64 bits so that 16
  // times cannot wrap: 512x512 pixels allow 512 to 8192 each way.
  if (!chunk_crc_ok(chunk)) {
    why = "its layout size is damaged";
  } else if (std::uint64_t pw = static_cast<std::uint64_t>(pixels->first),
             ph = static_cast<std::uint64_t>(pixels->second);
             w < pw || hgt < ph || w > 16 * pw || hgt > 16 * ph) {
    // Laid out smaller than its pixels, or more than 16 times larger: not a size we write.
    why = "its layout size " + size_text(w, hgt) + " does not fit its pixels";
  }
  if (!why.empty()) {
    if (problem) {
      if (!problem->empty()) *problem += "; ";
      *problem += why + "; laid out at its " + size_text(pixels->first, pixels->second) + " pixels";
    }
    return pixels;
  }
  return std::make_pair(static_cast<int>(w), static_cast<int>(hgt));
}

std::string png_layout_chunk(int w, int h) {
  std::string c;
  put_be32(c, 8);
  c += kLayoutType;
  put_be32(c, static_cast<std::uint32_t>(w));
  put_be32(c, static_cast<std::uint32_t>(h));
  // Skips the 4 length bytes and covers type and data, 4 + 8 bytes, the span chunk_crc_ok checks.
  put_be32(c, png_crc(reinterpret_cast<const unsigned char*>(c.data()) + 4, 12));
  return c;
}

std::string png_part_chunk(const PngPart& part) {
  std::string c;
  put_be32(c, 16);
  c += kPartType;
  for (int v : {part.whole_w, part.whole_h, part.x, part.y}) put_be32(c, static_cast<std::uint32_t>(v));
  put_be32(c, png_crc(reinterpret_cast<const unsigned char*>(c.data()) + 4, 20));
  return c;
}

std::vector<std::uint8_t> place_part(const std::uint8_t* pixels, const PngPart& part) {
  std::vector<std::uint8_t> whole(static_cast<std::size_t>(part.whole_w) * part.whole_h * 4, 0);
  // With whole_w 10, x 2 and y 3, the first row starts at byte (3 * 10 + 2) * 4 = 128. The part
  // must lie inside the whole, which png_part checks and this loop relies on.
  for (int y = 0; y < part.h; ++y)
    std::memcpy(&whole[(static_cast<std::size_t>(part.y + y) * part.whole_w + part.x) * 4],
                pixels + static_cast<std::size_t>(y) * part.w * 4, static_cast<std::size_t>(part.w) * 4);
  return whole;
}

std::optional<std::pair<int, int>> png_size(std::string_view head) {
  if (head.size() < 24) return std::nullopt;
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i) {
    if (h[i] != kSignature[i]) return std::nullopt;
  }
  // The first chunk must be IHDR: length (4), type (4), then width and height, big-endian.
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
  auto be32 = [&](int at) {
    return (static_cast<std::uint32_t>(h[at]) << 24) | (static_cast<std::uint32_t>(h[at + 1]) << 16) |
           (static_cast<std::uint32_t>(h[at + 2]) << 8) | static_cast<std::uint32_t>(h[at + 3]);
  };
  std::uint32_t w = be32(16);
  std::uint32_t hgt = be32(20);
  // PNG limits dimensions to 2^31 - 1; zero is invalid.
  if (w == 0 || hgt == 0 || w > 0x7fffffffu || hgt > 0x7fffffffu) return std::nullopt;
  return std::make_pair(static_cast<int>(w), static_cast<int>(hgt));
}

bool within_picture_budget(std::uint64_t w, std::uint64_t h) {
  // Divides instead of multiplying so huge sizes cannot overflow; w > 0 comes first to keep the
  // division valid. For w = 8192 the limit is 16777216 / 8192 = 2048 rows.
  return w > 0 && h > 0 && w <= kPicturePixelBudget && h <= kPicturePixelBudget / w;
}

bool png_over_budget(std::string_view head) {
  auto size = png_pixels(head);
  return size && !within_picture_budget(static_cast<std::uint64_t>(size->first),
                                        static_cast<std::uint64_t>(size->second));
}

std::string unusable_picture_text(const std::string& name, std::string_view head) {
  if (auto size = png_pixels(head); size && png_over_budget(head)) {
    return "picture \"" + name + "\" claims " + std::to_string(size->first) + "x" +
           std::to_string(size->second) + " pixels, more than 4096x4096; drawing a placeholder";
  }
  return "unreadable picture \"" + name + "\", drawing a placeholder";
}

std::string unusable_picture_text(const FileSource& files, const std::string& name) {
  // A file that cannot be read gives an empty head, which has no size, and so ends in the
  // "unreadable" text.
  return unusable_picture_text(name, files.read_head(name, kPngHeadBytes).value_or(std::string()));
}

}  // namespace eng
