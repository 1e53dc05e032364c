#pragma once
// Plain value types of the engine: points, sizes, rectangles, colours, 2D affine transforms.
// Design space: 640 x 1136 units, origin bottom-left, y up.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
  float w = 0.0f;
  float h = 0.0f;
  constexpr Size() = default;
  constexpr Size(float w_, float h_) : w(w_), h(h_) {}
  constexpr bool operator==(const Size&) const = default;
};

// The design resolution: the picture every scene is laid out in, in design units, stretched to the
// screen. Engine::set_design_resolution can change it; this is what everything starts from.
inline constexpr Size kDesignSize{640.0f, 1136.0f};

struct Rect {
  Vec2 origin;  // lower-left corner
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr float min_x() const { return origin.x; }
  constexpr float min_y() const { return origin.y; }
  constexpr float max_x() const { return origin.x + size.w; }
  constexpr float max_y() const { return origin.y + size.h; }
  constexpr Vec2 center() const { return {origin.x + size.w * 0.5f, origin.y + size.h * 0.5f}; }
  // Edges count as inside: a finger exactly on the border hits.
  constexpr bool contains(Vec2 p) const {
    return p.x >= min_x() && p.x <= max_x() && p.y >= min_y() && p.y <= max_y();
  }
  constexpr bool intersects(const Rect& o) const {
    return !(max_x() < o.min_x() || o.max_x() < min_x() || max_y() < o.min_y() || o.max_y() < min_y());
  }
  constexpr bool operator==(const Rect&) const = default;
};

struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  constexpr bool operator==(const Color&) const = default;
};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr Affine identity() { return {}; }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // (this * o): apply o first, then this.
  constexpr Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float determinant() const { return a * d - b * c; }
  // Inverse; a singular transform (scale 0) yields nullopt-like result flagged by ok=false.
  Affine inverse(bool* ok = nullptr) const;
  // Axis-aligned bounds of a rectangle under this transform.
  Rect apply(const Rect& r) const;
};

constexpr float kPi = 3.14159265358979323846f;
inline float deg_to_rad(float d) { return d * kPi / 180.0f; }

}  // namespace eng
