/*
 * Draws catalogue pictures with cairo and Pango and writes them as PNG files. make_picture runs
 * apply once per param, in written order, so later keys paint over earlier ones; apply picks the
 * routine, which may read further settings from the same entry. Recipe positions mostly count from
 * the bottom-left while cairo's y runs down, so heights are flipped on the way in. The finished
 * drawing is mirrored, turned or tinted as a whole, then cut to its visible part if that pays.
 * Random details come from seeded numbers, so a rerun repeats them.
 */
#include "draw.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/platform/files.h"

namespace assetgen {
namespace {

// Channels run from 0 to 1 and alpha is not multiplied in. The defaults make opaque black, which
// is also what hex falls back to unless told otherwise.
struct RGB {
  double r = 0, g = 0, b = 0, a = 1;
};

// Takes rrggbb or rrggbbaa, with or without the #. Any other length gives the fallback, and that
// covers the empty string of a missing key, so callers can pass e.get(...) straight in.
RGB hex(const std::string& s, RGB fallback = {}) {
  std::string h = s;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  if (h.size() != 6 && h.size() != 8) return fallback;
  unsigned long v = std::strtoul(h.c_str(), nullptr, 16);
  RGB c;
  // With eight digits the last pair is alpha, and shifting it out leaves the colour where the
  // six-digit case has it. #ffffffcc gives a = 204 / 255 = 0.8.
  if (h.size() == 8) {
    c.a = (v & 255) / 255.0;
    v >>= 8;
  }
  c.r = ((v >> 16) & 255) / 255.0;
  c.g = ((v >> 8) & 255) / 255.0;
  c.b = (v & 255) / 255.0;
  return c;
}

// Blends the three colour channels and keeps the alpha of the first colour, so shading a
// see-through colour leaves it just as see-through. t = 0 gives the first colour, t = 1 the
// second.
RGB mix(RGB a, RGB b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
// t is the share of black mixed in: with 0.3 a channel of 1.0 becomes 0.7.
RGB darker(RGB c, double t = 0.3) { return mix(c, {0, 0, 0, c.a}, t); }
RGB lighter(RGB c, double t = 0.4) { return mix(c, {1, 1, 1, c.a}, t); }

void set(cairo_t* cr, RGB c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The comma added at the end flushes the last number. Empty fields are dropped rather than read as
// 0, so "1,,2" gives two numbers and a size check catches the gap.
std::vector<double> nums(const std::string& s) {
  std::vector<double> v;
  std::string cur;
  for (char c : s + ",") {
    if (c == ',') {
      if (!cur.empty()) v.push_back(std::atof(cur.c_str()));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return v;
}

// Unlike nums this keeps empty fields and returns at least one, so element 0 may be read without a
// check even when the string is empty.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Deterministic pseudo-random numbers so every build draws the same picture.
struct Rng {
  unsigned long long s;
  explicit Rng(const std::string& seed) : s(1469598103934665603ull) {
    // Hashes the seed byte by byte into the state. The same name gives the same sequence, so
    // renaming an entry changes its random details.
    for (unsigned char c : seed) s = (s ^ c) * 1099511628211ull;
  }
  // Three xorshift steps, then the top 53 bits scaled by 2^-53, so the result is at least 0 and
  // stays below 1.
  double next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (s >> 11) * (1.0 / 9007199254740992.0);
  }
  // Each call uses up one number, so adding, removing or swapping a call changes what is drawn
  // after it. Two draws belong in separate declarations, as C++ does not fix the order in which
  // function arguments are evaluated.
  double range(double a, double b) { return a + (b - a) * next(); }
};

// A background's margin beyond the 640 x 1136 scene (bleed=X,Y): X pixels more on the left and
// on the right, Y more above and below, so taller and wider screens than the scene's still see
// picture there. Positions keep counting from the lower-left corner of the scene's area.
struct Bleed {
  double x = 0, y = 0;
};

// Anything other than exactly two numbers means no margin.
Bleed bleed_of(const Entry& e) {
  auto v = nums(e.get("bleed"));
  return v.size() == 2 ? Bleed{v[0], v[1]} : Bleed{};
}

// The first multiple of `step` from `from`, going back to `limit` or further (grid lines start
// there so they run on into the margin).
double first_line(double from, double step, double limit) {
  // From 20 with step 120, a limit of -100 goes back one step to -100, and a limit of -101 goes
  // back two, to -220. A limit at or beyond from returns from unchanged.
  return limit < from ? from - std::ceil((from - limit) / step) * step : from;
}

// A radius over half the shorter side is cut down, so the corners cannot overlap and a large value
// simply gives a pill. The new sub-path keeps the first arc from being joined to an earlier point,
// so several boxes can share one path.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Adds a unit circle stretched by a scale. The path survives the restore but the scale does not,
// so a later stroke has an even width. A scale of zero would put the cairo context into an error
// state that stops further drawing, hence the floor of 0.01.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Uses up the current path. The line is centred on the edge, so half its width lies outside the
// shape.
void fill_stroke(cairo_t* cr, RGB fill, RGB line, double width) {
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// A darker line first, then the same line at 86% of the width over it, which leaves a rim 7% of w
// wide on both sides. The round caps reach w / 2 past each end and stay set on the context
// afterwards.
void thick_line(cairo_t* cr, double x1, double y1, double x2, double y2, double w, RGB c) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, w);
  set(cr, darker(c, 0.25));
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
  cairo_set_line_width(cr, w * 0.86);
  set(cr, c);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

// ---- text and emoji -----------------------------------------------------------------------

// Draws `text` with the font family `family`, scaled to fit the box and centred in it.
void text_in_box(cairo_t* cr, const std::string& text, const std::string& family, double x, double y,
                 double w, double h, RGB fg, const RGB* outline, double outline_w = 0,
                 bool left_at_height = false) {
  if (text.empty() || w <= 1 || h <= 1) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // The text is laid out at a large fixed size and scaled to the box later, because the extents
  // below come in whole pixels and that rounding hardly matters at 200 px.
  PangoFontDescription* desc = pango_font_description_from_string((family + " 200px").c_str());
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // Text without visible marks, such as blanks, has an empty ink box; the logical box stands in,
  // so the scale below does not divide by zero.
  if (ink.width <= 0 || ink.height <= 0) ink = logical;
  if (ink.width > 0 && ink.height > 0) {
    // left_at_height: the text fills the box's height and starts at its left edge, so texts that
    // only differ at their end (Loading, Loading., ...) share size and place.
    double s = left_at_height ? h / ink.height : std::min(w / ink.width, h / ink.height);
    cairo_save(cr);
    cairo_translate(cr, left_at_height ? x : x + (w - ink.width * s) / 2, y + (h - ink.height * s) / 2);
    cairo_scale(cr, s, s);
    // Moves the corner of the ink, not the layout's own origin, to the corner found above, so what
    // is centred is the visible shape and not its line with the space around it.
    cairo_translate(cr, -ink.x, -ink.y);
    // The scale has changed since the layout was made, and Pango has to be told before it hands
    // out a path or draws.
    pango_cairo_update_layout(cr, layout);
    if (outline) {
      pango_cairo_layout_path(cr, layout);
      set(cr, *outline);
      // Divided by s because the context is scaled by it, so the line comes out outline_w wide on
      // the picture. The text painted next covers its inner half.
      cairo_set_line_width(cr, outline_w / s);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    }
    set(cr, fg);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// The origin goes to the centre of the box first, so turning and mirroring happen in place. The
// last transform acts first on the glyph: it is mirrored, then turned.
void emoji_in_box(cairo_t* cr, const std::string& glyph, double x, double y, double w, double h,
                  double rot_deg = 0, bool flip = false) {
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  if (rot_deg != 0) cairo_rotate(cr, rot_deg * M_PI / 180);
  if (flip) cairo_scale(cr, -1, 1);
  text_in_box(cr, glyph, "Noto Color Emoji", -w / 2, -h / 2, w, h, {0, 0, 0, 1}, nullptr);
  cairo_restore(cr);
}

// ---- the child ------------------------------------------------------------------------------

struct Kid {
  // The colours stay as they are here unless the entry gives readable ones, while kid_from works
  // out R, sep and er from the size of the picture.
  RGB skin = hex("#ffd3b0");
  RGB hair = hex("#6b3e26");
  RGB shirt = hex("#ffffff");
  RGB pants = hex("#5d9cec");
  RGB shoe = hex("#e9573f");
  double R = 200;             // head radius
  double sep = 80;            // half distance between the eyes
  double er = 40;             // eye opening radius
  std::vector<double> hands;  // x1,y1,x2,y2 in cairo coordinates, empty = natural
  double arm_spread = 0.75;   // natural hands this far out from the middle, in torso widths
  double feet = -1;           // cairo y of the soles, -1 = natural
  double torso = 1.25;        // torso width, in head radii
  double arm = 0.32;          // sleeve width, in head radii
  bool hand_ends = false;     // placed hands (hands=) still end in drawn hands
  bool bare_legs = false;     // legs in skin below the shorts (after the bath)
  std::vector<double> legs;   // hip offset, foot offset from the middle and leg width (pixels)
};

// The sizes hang on one another: sep follows the picture's shorter side, er and R follow sep, and
// draw_body measures in R. For 400 x 600 pixels that gives sep 36, er 18 and R 97.2, and setting
// sep= alone rescales the whole child.
Kid kid_from(const Entry& e, double W, double H) {
  Kid k;
  k.skin = hex(e.get("skin"), k.skin);
  k.hair = hex(e.get("hair"), k.hair);
  k.shirt = hex(e.get("shirt"), k.shirt);
  k.pants = hex(e.get("pants"), k.pants);
  k.shoe = hex(e.get("shoe"), k.shoe);
  k.sep = e.num("sep", std::min(W, H) * 0.09);
  k.er = e.num("er", k.sep * 0.5);
  k.R = e.num("head", k.sep * 2.7);
  auto h = nums(e.get("hands"));
  // Flipped once here, so draw_body works purely in cairo coordinates. Any count other than four
  // leaves the hands in their natural place.
  if (h.size() == 4) k.hands = {h[0], H - h[1], h[2], H - h[3]};
  if (e.has("feet")) k.feet = H - e.num("feet", 0);
  k.torso = e.num("torso", k.torso);
  k.arm = e.num("arm", k.arm);
  k.hand_ends = e.get("handends") == "1";
  k.bare_legs = e.get("barelegs") == "1";
  auto l = nums(e.get("legs"));
  // Taken only with all three numbers present, since draw_body replaces its own three measures
  // together.
  if (l.size() == 3) k.legs = l;
  return k;
}

// Head centred on the eyes at (ex, ey) (cairo coordinates). `face`: holes, closed, none.
void draw_head(cairo_t* cr, const Kid& k, double ex, double ey, const std::string& mouth,
               const std::string& eyes, double mouth_dy_frac = 0.5) {
  double R = k.R;
  // The middle of the face lies 0.12 R below the eyes. The chin therefore ends at 0.12 + 0.96 =
  // 1.08 R below them, which matters to whoever places a neck.
  double cx = ex, cy = ey + 0.12 * R;
  // Hair back, ears, face. The hair shows round the crown and down to the ears, not below them.
  ellipse(cr, cx, cy - 0.15 * R, R * 1.07, R * 1.0);
  set(cr, k.hair);
  cairo_fill(cr);
  // s is -1 for the left and 1 for the right, so one loop draws a mirrored pair. The face painted
  // next covers the inner parts of the ears.
  for (int s : {-1, 1}) {
    ellipse(cr, cx + s * R * 0.98, cy + 0.05 * R, R * 0.2, R * 0.24);
    fill_stroke(cr, k.skin, darker(k.skin, 0.2), R * 0.02);
  }
  ellipse(cr, cx, cy, R, R * 0.96);
  fill_stroke(cr, k.skin, darker(k.skin, 0.22), R * 0.025);
  // Fringe.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - R * 0.98, cy - 0.05 * R);
  // The fringe's top runs over the face's own rim, so no skin line shows through the hair.
  cairo_curve_to(cr, cx - R * 0.9, cy - 1.32 * R, cx + R * 0.9, cy - 1.32 * R, cx + R * 0.98, cy - 0.05 * R);
  // Having gone over the crown from left to right, the path returns along the hairline in two
  // waves and closes at its starting point.
  cairo_curve_to(cr, cx + R * 0.6, cy - 0.65 * R, cx + R * 0.1, cy - 0.45 * R, cx - R * 0.2, cy - 0.62 * R);
  cairo_curve_to(cr, cx - R * 0.5, cy - 0.5 * R, cx - R * 0.8, cy - 0.55 * R, cx - R * 0.98, cy - 0.05 * R);
  set(cr, k.hair);
  cairo_fill(cr);
  // Cheeks.
  for (int s : {-1, 1}) {
    ellipse(cr, ex + s * (k.sep + R * 0.22), ey + R * 0.38, R * 0.15, R * 0.1);
    set(cr, {1, 0.55, 0.6, 0.45});
    cairo_fill(cr);
  }
  // Mouth.
  double my = ey + R * mouth_dy_frac;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  RGB lip = hex("#c0392b");
  // A word that matches none of these branches draws no mouth, which leaves room for one kept in a
  // picture of its own.
  if (mouth == "smile" || mouth == "grin") {
    cairo_new_path(cr);
    // Angles grow clockwise on screen since y points down, so 36 to 144 degrees is the bottom of
    // the circle. Closing the path for grin adds the straight upper edge.
    cairo_arc(cr, ex, my - R * 0.18, R * 0.26, M_PI * 0.2, M_PI * 0.8);
    if (mouth == "grin") {
      cairo_close_path(cr);
      set(cr, lip);
      cairo_fill(cr);
    } else {
      set(cr, lip);
      cairo_set_line_width(cr, R * 0.05);
      cairo_stroke(cr);
    }
  } else if (mouth == "open" || mouth == "o") {
    ellipse(cr, ex, my, R * (mouth == "o" ? 0.1 : 0.16), R * (mouth == "o" ? 0.12 : 0.1));
    fill_stroke(cr, hex("#8e2a2a"), lip, R * 0.02);
  } else if (mouth == "strain") {
    cairo_new_path(cr);
    // The points after the start lie in turn 0.04 R above and below the middle line, 0.1 R apart,
    // which makes the mouth waver.
    cairo_move_to(cr, ex - R * 0.2, my);
    for (int i = 1; i <= 4; ++i)
      cairo_line_to(cr, ex - R * 0.2 + i * R * 0.1, my + ((i % 2) ? -R * 0.04 : R * 0.04));
    set(cr, lip);
    cairo_set_line_width(cr, R * 0.045);
    cairo_stroke(cr);
  }
  // Eyes.
  for (int s : {-1, 1}) {
    double x = ex + s * k.sep;
    if (eyes == "holes") {
      // CLEAR wipes pixels to transparent, hair, face and anything drawn earlier included, so the
      // eyes must come after them. The restore brings back the normal operator before the rim is
      // stroked.
      cairo_save(cr);
      ellipse(cr, x, ey, k.er, k.er * 1.05);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_fill(cr);
      cairo_restore(cr);
      // The fill used up the path, so the ellipse is laid a second time for the rim.
      ellipse(cr, x, ey, k.er, k.er * 1.05);
      set(cr, darker(k.skin, 0.35));
      cairo_set_line_width(cr, R * 0.02);
      cairo_stroke(cr);
    } else if (eyes == "closed" || eyes == "squeeze") {
      cairo_new_path(cr);
      if (eyes == "closed") {
        cairo_arc(cr, x, ey - k.er * 0.3, k.er * 0.8, M_PI * 0.15, M_PI * 0.85);
      } else {
        cairo_move_to(cr, x - k.er * 0.7, ey - k.er * 0.4);
        cairo_line_to(cr, x + s * k.er * 0.1 * 0 + k.er * 0.5 * s * 0 + k.er * 0.0, ey);
        cairo_line_to(cr, x - k.er * 0.7, ey + k.er * 0.4);
        // The right eye drops the path just built and lays the mirrored one, so that the tips of
        // both eyes point towards the nose.
        if (s > 0) {
          cairo_new_path(cr);
          cairo_move_to(cr, x + k.er * 0.7, ey - k.er * 0.4);
          cairo_line_to(cr, x, ey);
          cairo_line_to(cr, x + k.er * 0.7, ey + k.er * 0.4);
        }
      }
      set(cr, hex("#3b2a20"));
      cairo_set_line_width(cr, R * 0.045);
      cairo_stroke(cr);
    } else if (eyes == "open") {
      ellipse(cr, x, ey, k.er, k.er * 1.05);
      fill_stroke(cr, {1, 1, 1, 1}, hex("#3b2a20"), R * 0.02);
      // The pupil sits slightly below the centre of the white, by 0.15 of the eye's radius.
      ellipse(cr, x, ey + k.er * 0.15, k.er * 0.45, k.er * 0.5);
      set(cr, hex("#3b2a20"));
      cairo_fill(cr);
    }
  }
}

// A body below a neck point (nx, ny), cairo coordinates, scale from k.R.
void draw_body(cairo_t* cr, const Kid& k, double nx, double ny, const std::string& pose, double, double H) {
  // All measures hang from the neck point in head radii. With R = 100 and the default torso of
  // 1.25, the body is 125 wide and 135 high, with the shoulders 22 and the hips 135 below ny.
  double R = k.R;
  const std::vector<double>& hands = k.hands;
  double tw = R * k.torso, th = R * 1.35;  // torso
  double top = ny, left = nx - tw / 2;
  double arm = R * k.arm, leg = R * 0.4;
  double sy = top + R * 0.22;  // shoulder height
  double hip = top + th;
  RGB sleeve = k.shirt;
  auto hand = [&](double x, double y) {
    ellipse(cr, x, y, R * 0.17, R * 0.17);
    fill_stroke(cr, k.skin, darker(k.skin, 0.25), R * 0.02);
  };
  // dir pushes the shoe outwards from the ankle, -1 to the left and 1 to the right.
  auto foot = [&](double x, double y, double dir) {
    ellipse(cr, x + dir * R * 0.1, y, R * 0.26, R * 0.14);
    fill_stroke(cr, k.shoe, darker(k.shoe, 0.3), R * 0.025);
  };
  if (pose == "stand" || pose == "stretch" || pose == "wave") {
    // Without feet= the legs stop 0.2 R above the bottom of the picture at the latest. The shoe
    // reaches 0.05 + 0.14 = 0.19 R below the end of the leg, so it still fits.
    double legy = k.feet > 0 ? k.feet - R * 0.1 : std::min(H - R * 0.2, hip + R * 1.45);
    double leg_top = tw * 0.22, leg_foot = tw * 0.25;
    // These come in pixels and replace measures taken from the head, so they do not grow with R.
    if (k.legs.size() == 3) {
      leg_top = k.legs[0];
      leg_foot = k.legs[1];
      leg = k.legs[2];
    }
    for (int s : {-1, 1})
      thick_line(cr, nx + s * leg_top, hip - R * 0.1, nx + s * leg_foot, legy, leg,
                 k.bare_legs ? k.skin : k.pants);
    for (int s : {-1, 1}) foot(nx + s * leg_foot, legy + R * 0.05, s);
    if (pose == "stretch") {
      for (int s : {-1, 1}) {
        thick_line(cr, nx + s * tw * 0.45, sy, nx + s * tw * 0.75, top - R * 1.6, arm, sleeve);
        hand(nx + s * tw * 0.75, top - R * 1.6);
      }
    } else {
      for (int s : {-1, 1}) {
        double hx = nx + s * tw * k.arm_spread, hy = sy + R * 1.15;
        // Placed hands count only as a pair; with fewer numbers both arms hang at arm_spread.
        if (hands.size() == 4) {
          hx = s < 0 ? hands[0] : hands[2];
          hy = s < 0 ? hands[1] : hands[3];
        }
        // Comes after the placed hands and changes the height alone, so the waving arm keeps its
        // sideways place, given or natural.
        if (pose == "wave" && s > 0) hy = top - R * 0.6;
        thick_line(cr, nx + s * tw * 0.45, sy, hx, hy, arm, sleeve);
        // An arm with a placed hand ends at the cuff unless handends=1 asks for the hand as well.
        if (hands.size() != 4 || k.hand_ends) hand(hx, hy);
      }
    }
  } else if (pose == "sit") {
    // Knees forward (towards the viewer): short thighs, shins down.
    double kneey = hip + R * 0.35, feety = std::min(H - R * 0.2, hip + R * 1.1);
    for (int s : {-1, 1}) {
      thick_line(cr, nx + s * tw * 0.22, hip - R * 0.1, nx + s * tw * 0.35, kneey, leg * 1.05, k.pants);
      // In this pose the shins are in skin whatever barelegs= says, since the trousers end at the
      // knee.
      thick_line(cr, nx + s * tw * 0.35, kneey, nx + s * tw * 0.38, feety, leg * 0.9, k.skin);
      foot(nx + s * tw * 0.38, feety, s);
    }
    for (int s : {-1, 1}) {
      thick_line(cr, nx + s * tw * 0.45, sy, nx + s * tw * 0.6, hip, arm, sleeve);
      hand(nx + s * tw * 0.6, hip + R * 0.05);
    }
  } else if (pose == "torso" || pose == "bath") {
    // The torso pose gets no arms at all, while bath gets bare ones held out to the sides.
    if (pose == "bath") {
      for (int s : {-1, 1}) {
        thick_line(cr, nx + s * tw * 0.45, sy, nx + s * tw * 0.85, sy + R * 0.5, arm, k.skin);
        hand(nx + s * tw * 0.85, sy + R * 0.5);
      }
    }
  }
  // Torso over the limbs' roots; at the wash basin it runs down behind the basin.
  if (pose == "torso") th = std::max(th, H - top + R * 0.3);
  // When the torso pose was stretched, its box ends 0.3 R below the picture, which is exactly the
  // corner radius, so the rounded lower corners stay out of sight.
  rounded_rect(cr, left, top, tw, th, R * 0.3);
  fill_stroke(cr, k.shirt, darker(k.shirt, 0.2), R * 0.025);
  if (pose == "bath") {
    // A belly button reads as "in the bath".
    ellipse(cr, nx, top + th * 0.6, R * 0.04, R * 0.05);
    set(cr, darker(k.skin, 0.3));
    cairo_fill(cr);
  } else if (pose != "torso") {
    // Shorts.
    rounded_rect(cr, left + R * 0.02, hip - R * 0.35, tw - R * 0.04, R * 0.5, R * 0.15);
    fill_stroke(cr, k.pants, darker(k.pants, 0.25), R * 0.02);
  }
  // Neck.
  rounded_rect(cr, nx - R * 0.2, top - R * 0.2, R * 0.4, R * 0.35, R * 0.1);
  set(cr, k.skin);
  // Painted over the shirt and without a rim, so no line crosses the throat where a head drawn
  // afterwards meets it.
  cairo_fill(cr);
}

// ---- scenery ---------------------------------------------------------------------------------

void draw_room(cairo_t* cr, const Entry& e, double W, double H) {
  RGB wall = hex(e.get("wall"), hex("#fde9c9"));
  RGB floor = hex(e.get("floor"), hex("#d9a066"));
  double hz = H - e.num("horizon", H * 0.35);  // floor line, measured from the bottom
  const Bleed b = bleed_of(e);
  // make_picture has moved the origin to the corner of the scene, so the margin lies at negative x
  // and y and beyond W and H. Surfaces run from L to R and T to B, while positions keep counting
  // from 0.
  const double L = -b.x, R = W + b.x, T = -b.y, B = H + b.y;  // the whole canvas
  cairo_rectangle(cr, L, T, R - L, hz - T);
  set(cr, wall);
  cairo_fill(cr);
  std::string wp = e.get("wallpattern");
  if (wp == "tiles") {
    double t = e.num("tile", 64);
    set(cr, darker(wall, 0.08));
    cairo_set_line_width(cr, 3);
    // Starts at a multiple of t on or beyond the left edge, so the lines inside the scene fall in
    // the same places with and without a margin.
    for (double x = first_line(0, t, L); x <= R; x += t) {
      cairo_move_to(cr, x, T);
      cairo_line_to(cr, x, hz);
    }
    // Counted upwards from the floor line, so the row of tiles that meets the floor is a whole one
    // and any cut row is at the top.
    for (double y = hz; y >= T; y -= t) {
      cairo_move_to(cr, L, y);
      cairo_line_to(cr, R, y);
    }
    cairo_stroke(cr);
  } else if (wp == "stripes") {
    set(cr, lighter(wall, 0.35));
    for (double x = first_line(0, 80, L); x < R; x += 80) {
      cairo_rectangle(cr, x, T, 40, hz - T);
    }
    cairo_fill(cr);
  } else if (wp == "dots") {
    set(cr, lighter(wall, 0.4));
    Rng rng(e.name);
    // Odd rows are shifted by half a step, and taking the row from floor(y / 90) keeps that right
    // for negative y in the margin. y = 40 is row 0 with x from 20, y = 130 is row 1 with x from
    // 65. The limits reach 10 further, one dot radius, so dots cut by the edge are drawn too.
    for (double y = first_line(40, 90, T - 10); y < hz; y += 90)
      for (double x = first_line((static_cast<int>(std::floor(y / 90)) & 1) * 45 + 20, 90, L - 10); x < R;
           x += 90) {
        ellipse(cr, x, y, 10, 10);
        cairo_fill(cr);
      }
  } else if (wp == "stars") {
    Rng rng(e.name);
    for (int i = 0; i < 60; ++i) {
      double y = rng.range(T, hz);  // draws y before x: keeps the stars where they always were
      double x = rng.range(L, R);
      ellipse(cr, x, y, 3, 3);
      set(cr, {1, 1, 0.8, rng.range(0.4, 0.9)});
      cairo_fill(cr);
    }
  }
  // Skirting board.
  cairo_rectangle(cr, L, hz - 18, R - L, 18);
  set(cr, darker(wall, 0.25));
  cairo_fill(cr);
  cairo_rectangle(cr, L, hz, R - L, B - hz);
  set(cr, floor);
  cairo_fill(cr);
  std::string fp = e.get("floorpattern", "planks");
  set(cr, darker(floor, 0.12));
  cairo_set_line_width(cr, 3);
  if (fp == "planks") {
    for (double y = hz + 50; y < B; y += 60) {
      cairo_move_to(cr, L, y);
      cairo_line_to(cr, R, y);
    }
    cairo_stroke(cr);
  } else if (fp == "tiles") {
    for (double x = first_line(0, 80, L); x <= R; x += 80) {
      cairo_move_to(cr, x, hz);
      cairo_line_to(cr, x, B);
    }
    for (double y = hz; y <= B; y += 80) {
      cairo_move_to(cr, L, y);
      cairo_line_to(cr, R, y);
    }
    cairo_stroke(cr);
  } else if (fp == "check") {
    // row counts along with y to shift each second row by one square. The squares are 140 apart
    // and 70 wide, so the gaps between them show the plain floor.
    for (double y = hz, row = 0; y < B; y += 70, ++row)
      for (double x = first_line((static_cast<int>(row) % 2) * 70, 140, L); x < R; x += 140)
        cairo_rectangle(cr, x, y, 70, 70);
    cairo_fill(cr);
  }
  if (e.has("window")) {
    auto w = nums(e.get("window"));  // x, y (from bottom), width, height
    if (w.size() == 4) {
      // The recipe gives the lower edge and cairo wants the upper one, so the height comes off as
      // well. In a scene 1136 high, y 700 and height 200 put the top at 1136 - 700 - 200 = 236.
      double x = w[0], y = H - w[1] - w[3];
      rounded_rect(cr, x - 12, y - 12, w[2] + 24, w[3] + 24, 16);
      set(cr, hex("#ffffff"));
      cairo_fill(cr);
      cairo_rectangle(cr, x, y, w[2], w[3]);
      // The gradient runs from the top of the glass to its foot in picture coordinates, so the sky
      // fades fully at any window size.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + w[3]);
      RGB s1 = hex(e.get("windowsky"), hex("#8fd3fe")), s2 = lighter(s1, 0.5);
      cairo_pattern_add_color_stop_rgb(p, 0, s1.r, s1.g, s1.b);
      cairo_pattern_add_color_stop_rgb(p, 1, s2.r, s2.g, s2.b);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      // The context took its own reference when the pattern became its source, so ours has to be
      // given back or the pattern would leak.
      cairo_pattern_destroy(p);
      set(cr, hex("#ffffff"));
      cairo_set_line_width(cr, 10);
      cairo_move_to(cr, x + w[2] / 2, y);
      cairo_line_to(cr, x + w[2] / 2, y + w[3]);
      cairo_move_to(cr, x, y + w[3] / 2);
      cairo_line_to(cr, x + w[2], y + w[3] / 2);
      cairo_stroke(cr);
    }
  }
}

// Four overlapping ellipses go into one path and are filled at once, so a see-through colour does
// not grow denser where they overlap.
void draw_cloud_shape(cairo_t* cr, double x, double y, double w, double h, RGB c) {
  ellipse(cr, x + w * 0.3, y + h * 0.6, w * 0.25, h * 0.35);
  ellipse(cr, x + w * 0.55, y + h * 0.42, w * 0.28, h * 0.4);
  ellipse(cr, x + w * 0.75, y + h * 0.62, w * 0.22, h * 0.3);
  ellipse(cr, x + w * 0.5, y + h * 0.7, w * 0.4, h * 0.28);
  set(cr, c);
  cairo_fill(cr);
}

void draw_outdoor(cairo_t* cr, const Entry& e, double W, double H) {
  auto sky = split(e.get("sky", "#7ec8f5,#d8f1ff"), ',');
  // With a single colour given, both ends of the gradient are the same and the sky is flat.
  RGB s1 = hex(sky[0], hex("#7ec8f5")), s2 = hex(sky.size() > 1 ? sky[1] : sky[0], s1);
  double hz = H - e.num("horizon", H * 0.3);
  const Bleed b = bleed_of(e);
  const double L = -b.x, R = W + b.x, T = -b.y, B = H + b.y;  // the whole canvas
  // Spans the scene's own sky. In the margin above, the first colour runs on, as cairo's gradients
  // do by default.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, hz);
  cairo_pattern_add_color_stop_rgb(p, 0, s1.r, s1.g, s1.b);
  cairo_pattern_add_color_stop_rgb(p, 1, s2.r, s2.g, s2.b);
  // Reaches 2 pixels below the horizon, so no clear line can show between the sky and the ground
  // drawn over it.
  cairo_rectangle(cr, L, T, R - L, hz + 2 - T);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  if (e.has("ground")) {
    RGB g = hex(e.get("ground"));
    if (e.get("hills") == "1") {
      // The hills are centred below the horizon and the ground comes after them, so just their
      // tops show. They are placed in the scene's area and do not spread with the margin.
      ellipse(cr, W * 0.2, hz + 30, W * 0.45, 120);
      ellipse(cr, W * 0.85, hz + 40, W * 0.4, 100);
      set(cr, lighter(g, 0.15));
      cairo_fill(cr);
    }
    cairo_rectangle(cr, L, hz, R - L, B - hz);
    set(cr, g);
    cairo_fill(cr);
    // Grass tufts.
    Rng rng(e.name);
    set(cr, darker(g, 0.15));
    for (int i = 0; i < 40; ++i) {
      // x is drawn before y; turning them round would move the tufts in existing pictures.
      double x = rng.range(L, R), y = rng.range(hz + 20, B);
      cairo_move_to(cr, x - 8, y);
      cairo_line_to(cr, x, y - 16);
      cairo_line_to(cr, x + 8, y);
      cairo_fill(cr);
    }
  }
  if (e.has("road")) {
    auto r = nums(e.get("road"));  // y from bottom, height
    if (r.size() == 2) {
      // y is the road's upper edge: its height comes off along with its distance from the bottom.
      double y = H - r[0] - r[1];
      cairo_rectangle(cr, L, y, R - L, r[1]);
      set(cr, hex("#6d6d72"));
      cairo_fill(cr);
      set(cr, hex("#ffffff"));
      // Dashes of 60 with gaps of 60, counted from x = 20, so a margin adds dashes outside the
      // scene without moving those inside.
      for (double x = first_line(20, 120, L); x < R; x += 120)
        cairo_rectangle(cr, x, y + r[1] / 2 - 6, 60, 12);
      cairo_fill(cr);
      cairo_rectangle(cr, L, y - 14, R - L, 14);
      set(cr, hex("#c9c9c9"));
      cairo_fill(cr);
    }
  }
  if (e.has("clouds")) {
    // A generator of its own with another seed, so adding clouds leaves the tufts where they were
    // and does not repeat their numbers.
    Rng rng(e.name + "c");
    int n = static_cast<int>(e.num("clouds", 3));
    for (int i = 0; i < n; ++i) {
      double w = rng.range(W * 0.25, W * 0.4);
      double y = rng.range(20, hz * 0.5);
      // Lets a cloud stick out by up to a fifth of its width on either side.
      double x = rng.range(-w * 0.2, W - w * 0.8);
      draw_cloud_shape(cr, x, y, w, w * 0.5, {1, 1, 1, 0.9});
    }
  }
}

// A vertical road for the driving game: grass verges, two lanes, dashed middle line.
void draw_road(cairo_t* cr, const Entry& e, double W, double H) {
  const Bleed b = bleed_of(e);
  cairo_rectangle(cr, -b.x, -b.y, W + 2 * b.x, H + 2 * b.y);
  set(cr, hex("#7cc576"));
  cairo_fill(cr);
  double l = W * 0.17, r = W * 0.83;
  cairo_rectangle(cr, l, 0, r - l, H);
  set(cr, hex("#5f6368"));
  cairo_fill(cr);
  set(cr, hex("#ffffff"));
  cairo_rectangle(cr, l + 8, 0, 10, H);
  cairo_rectangle(cr, r - 18, 0, 10, H);
  cairo_fill(cr);
  set(cr, hex("#ffd54f"));
  for (double y = 0; y < H; y += 170) cairo_rectangle(cr, W / 2 - 8, y + 20, 16, 100);
  cairo_fill(cr);
  // A fixed seed in place of the entry's name, so roads of the same size get the same bushes.
  Rng rng("road");
  for (int i = 0; i < 14; ++i) {
    // One number picks the side and the next the place on it, which keeps the bushes' centres off
    // the lanes.
    double x = rng.next() < 0.5 ? rng.range(10, l - 30) : rng.range(r + 30, W - 10);
    double y = rng.range(0, H);
    ellipse(cr, x, y, 26, 22);
    set(cr, hex("#4e9a4a"));
    cairo_fill(cr);
  }
}

// ---- interface pieces -----------------------------------------------------------------------

void icon_path(cairo_t* cr, const std::string& icon, double cx, double cy, double s, RGB fg) {
  set(cr, fg);
  // Shared settings that an icon may override with a width of its own. Shapes are given in shares
  // of s around the centre, and a name that matches no branch draws nothing.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, s * 0.16);
  if (icon == "play" || icon == "next" || icon == "prev") {
    // d = -1 swaps left and right, so prev is the mirror of next.
    double d = icon == "prev" ? -1 : 1;
    cairo_move_to(cr, cx - d * s * 0.35, cy - s * 0.5);
    cairo_line_to(cr, cx + d * s * 0.5, cy);
    cairo_line_to(cr, cx - d * s * 0.35, cy + s * 0.5);
    cairo_close_path(cr);
    // The triangle is filled and then stroked as well, which gives it the soft corners of the
    // round joins.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    if (icon != "play") {
      cairo_move_to(cr, cx + d * s * 0.62, cy - s * 0.5);
      cairo_line_to(cr, cx + d * s * 0.62, cy + s * 0.5);
      cairo_stroke(cr);
    }
  } else if (icon == "back") {
    cairo_move_to(cr, cx + s * 0.45, cy);
    cairo_line_to(cr, cx - s * 0.45, cy);
    cairo_move_to(cr, cx - s * 0.05, cy - s * 0.42);
    cairo_line_to(cr, cx - s * 0.48, cy);
    cairo_line_to(cr, cx - s * 0.05, cy + s * 0.42);
    cairo_stroke(cr);
  } else if (icon == "gear") {
    int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
      double a = i * 2 * M_PI / teeth;
      // Each tooth is the same upright rectangle, turned about the centre. It reaches inwards to
      // 0.32 s, under the hub of 0.42 s, so no gap shows between them.
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, a);
      cairo_rectangle(cr, -s * 0.12, -s * 0.62, s * 0.24, s * 0.3);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * M_PI);
    cairo_fill(cr);
    // Cuts the hole clear through, button colour included, so what lies behind the picture shows
    // there. The operator must go back to OVER, or later drawing would wipe as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, cx, cy, s * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  } else if (icon == "home") {
    cairo_move_to(cr, cx - s * 0.55, cy - s * 0.02);
    cairo_line_to(cr, cx, cy - s * 0.55);
    cairo_line_to(cr, cx + s * 0.55, cy - s * 0.02);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - s * 0.36, cy - s * 0.1, s * 0.72, s * 0.6);
    cairo_fill(cr);
  } else if (icon == "close" || icon == "no") {
    cairo_set_line_width(cr, s * 0.22);
    cairo_move_to(cr, cx - s * 0.4, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.4, cy + s * 0.4);
    cairo_move_to(cr, cx + s * 0.4, cy - s * 0.4);
    cairo_line_to(cr, cx - s * 0.4, cy + s * 0.4);
    cairo_stroke(cr);
  } else if (icon == "yes" || icon == "done") {
    cairo_set_line_width(cr, s * 0.22);
    cairo_move_to(cr, cx - s * 0.5, cy);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.4);
    cairo_line_to(cr, cx + s * 0.55, cy - s * 0.42);
    cairo_stroke(cr);
  } else if (icon == "replay") {
    cairo_set_line_width(cr, s * 0.18);
    // The sweep is 1.8 pi out of 2 pi, which leaves a gap near the top. The arrowhead is built
    // round the arc's starting point at one side of that gap.
    cairo_arc(cr, cx, cy, s * 0.42, -M_PI * 0.35, M_PI * 1.45);
    cairo_stroke(cr);
    double a = -M_PI * 0.35;
    double ax = cx + s * 0.42 * std::cos(a), ay = cy + s * 0.42 * std::sin(a);
    cairo_move_to(cr, ax - s * 0.28, ay - s * 0.12);
    cairo_line_to(cr, ax + s * 0.12, ay - s * 0.22);
    cairo_line_to(cr, ax + s * 0.05, ay + s * 0.2);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (icon == "level" || icon == "menu") {
    // Squares of 0.28 s at steps of 0.36 s: 2 * 0.36 + 0.28 = 1, so the grid is exactly s across
    // and centred.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        rounded_rect(cr, cx - s * 0.5 + c * s * 0.36, cy - s * 0.5 + r * s * 0.36, s * 0.28, s * 0.28,
                     s * 0.06);
    cairo_fill(cr);
  } else if (icon == "sound" || icon == "music") {
    if (icon == "sound") {
      cairo_move_to(cr, cx - s * 0.5, cy - s * 0.18);
      cairo_line_to(cr, cx - s * 0.25, cy - s * 0.18);
      cairo_line_to(cr, cx + s * 0.05, cy - s * 0.45);
      cairo_line_to(cr, cx + s * 0.05, cy + s * 0.45);
      cairo_line_to(cr, cx - s * 0.25, cy + s * 0.18);
      cairo_line_to(cr, cx - s * 0.5, cy + s * 0.18);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_set_line_width(cr, s * 0.1);
      // Sound waves opening to the right, 120 degrees each. They are stroked one at a time,
      // because in one path cairo would join the end of the first arc to the start of the second.
      cairo_arc(cr, cx + s * 0.05, cy, s * 0.25, -M_PI / 3, M_PI / 3);
      cairo_stroke(cr);
      cairo_arc(cr, cx + s * 0.05, cy, s * 0.45, -M_PI / 3, M_PI / 3);
      cairo_stroke(cr);
    } else {
      ellipse(cr, cx - s * 0.28, cy + s * 0.32, s * 0.17, s * 0.13);
      ellipse(cr, cx + s * 0.32, cy + s * 0.22, s * 0.17, s * 0.13);
      cairo_fill(cr);
      cairo_set_line_width(cr, s * 0.1);
      cairo_move_to(cr, cx - s * 0.13, cy + s * 0.32);
      cairo_line_to(cr, cx - s * 0.13, cy - s * 0.42);
      cairo_line_to(cr, cx + s * 0.47, cy - s * 0.52);
      cairo_line_to(cr, cx + s * 0.47, cy + s * 0.22);
      cairo_stroke(cr);
    }
  } else if (icon == "more") {
    for (int i = -1; i <= 1; ++i) {
      cairo_arc(cr, cx + i * s * 0.36, cy, s * 0.13, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else if (icon == "help") {
    text_in_box(cr, "?", "Comfortaa Bold", cx - s * 0.5, cy - s * 0.55, s, s * 1.1, fg, nullptr);
  } else if (icon == "hint") {
    cairo_arc(cr, cx, cy - s * 0.12, s * 0.34, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.16, cy + s * 0.2, s * 0.32, s * 0.3);
    cairo_fill(cr);
  } else if (icon == "privacy") {
    cairo_move_to(cr, cx, cy - s * 0.55);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.45, cy + s * 0.2, cx + s * 0.2, cy + s * 0.45, cx, cy + s * 0.58);
    cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.45, cx - s * 0.45, cy + s * 0.2, cx - s * 0.45,
                   cy - s * 0.35);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (icon == "rotate") {
    cairo_set_line_width(cr, s * 0.16);
    // Three quarters of a circle, from the right by way of the bottom to the top, where the
    // arrowhead points on to the right.
    cairo_arc(cr, cx, cy, s * 0.4, 0, M_PI * 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - s * 0.62);
    cairo_line_to(cr, cx + s * 0.28, cy - s * 0.4);
    cairo_line_to(cr, cx, cy - s * 0.18);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (icon == "plus" || icon == "minus") {
    cairo_set_line_width(cr, s * 0.22);
    cairo_move_to(cr, cx - s * 0.42, cy);
    cairo_line_to(cr, cx + s * 0.42, cy);
    if (icon == "plus") {
      cairo_move_to(cr, cx, cy - s * 0.42);
      cairo_line_to(cr, cx, cy + s * 0.42);
    }
    cairo_stroke(cr);
  } else if (icon == "trash") {
    cairo_rectangle(cr, cx - s * 0.32, cy - s * 0.25, s * 0.64, s * 0.7);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.45, cy - s * 0.45, s * 0.9, s * 0.12);
    cairo_fill(cr);
  }
}

void draw_button(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#4fc1e9"));
  // Without shape=, a picture more than 1.4 times as wide as it is high becomes a pill, and any
  // other a circle that fits the shorter side.
  std::string shape = e.get("shape", W > H * 1.4 ? "pill" : "round");
  double m = std::min(W, H) * 0.06;
  if (shape == "round") {
    double r = std::min(W, H) / 2 - m;
    // The same disc in a darker tone, a little lower and painted first, so that just its lower rim
    // shows as a shadow.
    ellipse(cr, W / 2, H / 2 + m * 0.6, r, r);
    set(cr, darker(c, 0.35));
    cairo_fill(cr);
    ellipse(cr, W / 2, H / 2, r, r);
    fill_stroke(cr, c, {1, 1, 1, 1}, m * 0.8);
    ellipse(cr, W / 2, H / 2 - r * 0.45, r * 0.6, r * 0.3);
    set(cr, {1, 1, 1, 0.25});
    cairo_fill(cr);
  } else {
    rounded_rect(cr, m, m * 1.6, W - 2 * m, H - 2.2 * m, (H - 2 * m) * 0.45);
    set(cr, darker(c, 0.35));
    cairo_fill(cr);
    // The same size as the shadow but 0.6 m higher. The height gives up 2.2 m rather than 2 m, so
    // the shadow still ends 0.6 m inside the picture.
    rounded_rect(cr, m, m, W - 2 * m, H - 2.2 * m, (H - 2 * m) * 0.45);
    fill_stroke(cr, c, {1, 1, 1, 1}, m * 0.8);
  }
  RGB fg = hex(e.get("fg"), {1, 1, 1, 1});
  std::string icon = e.get("icon");
  std::string label = e.get("label");
  double s = std::min(W, H) * 0.42;
  if (!label.empty() && !icon.empty()) {
    // With a label beside it the icon shrinks and moves left. On a button of 300 x 100 pixels s is
    // 42, the icon is centred at x = 68.4, and the label's box runs from 96 to 276.
    icon_path(cr, icon, W * 0.2 + s * 0.2, H / 2, s * 0.8, fg);
    RGB ol = darker(c, 0.4);
    text_in_box(cr, label, "Comfortaa Bold", W * 0.32, H * 0.22, W * 0.6, H * 0.5, fg, &ol, H * 0.03);
  } else if (!label.empty()) {
    RGB ol = darker(c, 0.4);
    text_in_box(cr, label, "Comfortaa Bold", W * 0.12, H * 0.2, W * 0.76, H * 0.52, fg, &ol, H * 0.03);
  } else if (!icon.empty()) {
    icon_path(cr, icon, W / 2, H / 2, s, fg);
  }
}

void draw_panel(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#fff4d6"));
  RGB b = hex(e.get("border"), hex("#f6a64a"));
  double m = std::min(W, H) * 0.03;
  double r = e.num("radius", std::min(W, H) * 0.12);
  // The shadow is the panel's own shape moved down by 0.8 m; the panel painted next hides the rest
  // of it.
  rounded_rect(cr, m, m * 1.8, W - 2 * m, H - 2.6 * m, r);
  set(cr, {0, 0, 0, 0.18});
  cairo_fill(cr);
  rounded_rect(cr, m, m, W - 2 * m, H - 2.6 * m, r);
  fill_stroke(cr, c, b, m * 1.4);
  rounded_rect(cr, m * 3, m * 3, W - 6 * m, H - 6.6 * m, r * 0.8);
  set(cr, lighter(b, 0.6));
  cairo_set_line_width(cr, m * 0.5);
  // cairo copies the dash lengths during the call, so the temporary vector may end with the
  // statement.
  cairo_set_dash(cr, std::vector<double>{m * 2, m * 1.5}.data(), 2, 0);
  cairo_stroke(cr);
  // Back to solid lines, since the dash stays on the context and later keys of the same entry may
  // stroke too.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// ---- small shapes ------------------------------------------------------------------------------

void draw_bubble(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), {1, 1, 1, 1});
  RGB line = hex("#9ab8d6");
  // Tail circles towards the lower left.
  ellipse(cr, W * 0.08, H * 0.92, W * 0.045, W * 0.045);
  fill_stroke(cr, c, line, W * 0.012);
  ellipse(cr, W * 0.16, H * 0.8, W * 0.07, W * 0.07);
  fill_stroke(cr, c, line, W * 0.012);
  cairo_new_path(cr);
  // The cloud's box, in shares of the picture from the top-left (cloud=x,y,w,h).
  auto box = nums(e.get("cloud"));
  // The default box takes the upper right and leaves the lower left to the tail.
  if (box.size() != 4) box = {0.18, 0.04, 0.8, 0.7};
  double x = W * box[0], y = H * box[1], w = W * box[2], h = H * box[3];
  int n = 9;
  // Nine puffs in a ring and a large one in the middle build up one path, so they can be outlined
  // together.
  for (int i = 0; i < n; ++i) {
    double a = i * 2 * M_PI / n;
    ellipse(cr, x + w / 2 + std::cos(a) * w * 0.36, y + h / 2 + std::sin(a) * h * 0.32, w * 0.2, h * 0.22);
  }
  ellipse(cr, x + w / 2, y + h / 2, w * 0.4, h * 0.36);
  set(cr, line);
  cairo_set_line_width(cr, W * 0.025);
  // Stroked first and filled second: the fill hides the lines between the puffs and leaves just
  // the outer half of the line, running round the whole cloud.
  cairo_stroke_preserve(cr);
  set(cr, c);
  cairo_fill(cr);
}

void draw_dot(cairo_t* cr, RGB c, double W, double H) {
  double r = std::min(W, H) / 2 * 0.92;
  ellipse(cr, W / 2, H / 2 + r * 0.06, r, r);
  set(cr, darker(c, 0.35));
  cairo_fill(cr);
  ellipse(cr, W / 2, H / 2, r * 0.95, r * 0.95);
  // The small inner circle of the gradient lies up and to the left of the centre, which puts the
  // light spot there. At the rim the plain colour is reached.
  cairo_pattern_t* p =
      cairo_pattern_create_radial(W / 2 - r * 0.3, H / 2 - r * 0.35, r * 0.1, W / 2, H / 2, r);
  RGB l = lighter(c, 0.55);
  cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
  cairo_pattern_add_color_stop_rgb(p, 1, c.r, c.g, c.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void draw_drop(cairo_t* cr, RGB c, double W, double H) {
  cairo_new_path(cr);
  cairo_move_to(cr, W / 2, H * 0.04);
  cairo_curve_to(cr, W * 0.62, H * 0.3, W * 0.95, H * 0.5, W * 0.95, H * 0.68);
  // The lower half of a circle. Its ends at 0.05 W and 0.95 W are where the two side curves arrive
  // and leave, so the outline has no step.
  cairo_arc(cr, W / 2, H * 0.68, W * 0.45, 0, M_PI);
  cairo_curve_to(cr, W * 0.05, H * 0.5, W * 0.38, H * 0.3, W / 2, H * 0.04);
  fill_stroke(cr, c, darker(c, 0.3), std::min(W, H) * 0.04);
  ellipse(cr, W * 0.36, H * 0.66, W * 0.1, H * 0.12);
  set(cr, {1, 1, 1, 0.7});
  cairo_fill(cr);
}

void draw_foam(cairo_t* cr, const Entry& e, double W, double H) {
  Rng rng(e.name);
  RGB c = hex(e.get("color"), hex("#ffffff"));
  int n = static_cast<int>(e.num("count", 40));
  for (int i = 0; i < n; ++i) {
    double r = rng.range(std::min(W, H) * 0.08, std::min(W, H) * 0.22);
    // The square root spreads the bubbles evenly over the area; the plain random number as
    // distance would crowd them in the middle.
    double a = rng.range(0, 2 * M_PI), d = std::sqrt(rng.next());
    // Taking r off the reach keeps each bubble's disc inside the picture, however far out it
    // lands.
    double x = W / 2 + std::cos(a) * d * (W / 2 - r), y = H / 2 + std::sin(a) * d * (H / 2 - r);
    ellipse(cr, x, y, r, r);
    fill_stroke(cr, c, hex("#cfe6f7"), r * 0.08);
    ellipse(cr, x - r * 0.3, y - r * 0.3, r * 0.25, r * 0.2);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
  }
}

void draw_blob(cairo_t* cr, const Entry& e, double W, double H) {
  Rng rng(e.name);
  RGB c = hex(e.get("color"), hex("#8d6e4c"));
  // opacity= or its default replaces any alpha written in color=.
  c.a = e.num("opacity", 0.85);
  int n = 7;
  // The ellipses are filled one by one, so with a see-through colour the overlaps grow denser and
  // the stain looks uneven.
  for (int i = 0; i < n; ++i) {
    double rx = rng.range(W * 0.12, W * 0.28), ry = rng.range(H * 0.12, H * 0.28);
    double y = rng.range(ry, H - ry);
    double x = rng.range(rx, W - rx);
    ellipse(cr, x, y, rx, ry);
    set(cr, c);
    cairo_fill(cr);
  }
  for (int i = 0; i < 10; ++i) {
    double r = rng.range(3, std::min(W, H) * 0.05);
    // Drawn between r and H - r, so the speck stays within the picture; y comes before x here as
    // in the loop above, and the order is part of how the picture looks.
    double y = rng.range(r, H - r);
    double x = rng.range(r, W - r);
    ellipse(cr, x, y, r, r);
    set(cr, darker(c, 0.2));
    cairo_fill(cr);
  }
}

void draw_web(cairo_t* cr, double W, double H) {
  double cx = W / 2, cy = H / 2, R = std::min(W, H) * 0.48;
  set(cr, {1, 1, 1, 0.9});
  cairo_set_line_width(cr, std::max(2.0, R * 0.02));
  for (int i = 0; i < 8; ++i) {
    double a = i * M_PI / 4;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a) * R, cy + std::sin(a) * R);
  }
  for (int ring = 1; ring <= 4; ++ring) {
    // Dividing by 4.2 rather than 4 leaves the outermost ring a little short of the ends of the
    // threads.
    double r = R * ring / 4.2;
    // Nine points for eight sides: the last falls on the first again and closes the ring.
    for (int i = 0; i <= 8; ++i) {
      double a = i * M_PI / 4;
      double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
  }
  cairo_stroke(cr);
  ellipse(cr, cx + R * 0.2, cy + R * 0.25, R * 0.09, R * 0.09);
  set(cr, hex("#333333"));
  cairo_fill(cr);
}

void draw_ring(cairo_t* cr, RGB c, double W, double H, double width) {
  // The stroke reaches half its width outwards, so this radius leaves another half width free
  // before the picture's edge.
  ellipse(cr, W / 2, H / 2, W / 2 - width, H / 2 - width);
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void draw_star(cairo_t* cr, double cx, double cy, double r, RGB c) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart, the first straight up. The odd ones lie at 45% of the radius
    // and form the notches.
    double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2) ? r * 0.45 : r;
    // On an empty path cairo_line_to acts as a move, so the first point needs no case of its own.
    cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  cairo_close_path(cr);
  set(cr, c);
  cairo_fill(cr);
}

void soft_circle(cairo_t* cr, double W, double H, RGB c) {
  cairo_pattern_t* p = cairo_pattern_create_radial(W / 2, H / 2, 0, W / 2, H / 2, std::min(W, H) / 2);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
  // The rim has the same colour with alpha 0, so the circle fades without turning grey. Beyond the
  // radius this clear end runs on, which is why painting the whole picture leaves the corners
  // clear.
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// A glass, filled to `level` (0..1) with `liquid`.
void draw_glass(cairo_t* cr, const Entry& e, double W, double H) {
  double level = e.num("level", 0);
  RGB liquid = hex(e.get("liquid"), hex("#ffb74d"));
  // back has the body and the liquid, front the outline and the shine, and whole has both. Laid
  // over each other, back and front give the whole glass, with room for something between them.
  std::string part = e.get("part", "whole");
  double x0 = W * 0.18, x1 = W * 0.82, b0 = W * 0.26, b1 = W * 0.74, top = H * 0.06, bot = H * 0.95;
  auto outline = [&]() {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, top);
    cairo_line_to(cr, x1, top);
    cairo_line_to(cr, b1, bot);
    cairo_line_to(cr, b0, bot);
    cairo_close_path(cr);
  };
  if (part != "front") {
    outline();
    set(cr, {0.85, 0.95, 1, 0.45});
    cairo_fill(cr);
  }
  if (level > 0 && part != "front") {
    // The factor 0.92 keeps a gap under the rim even when full. For a picture 100 high, level 1
    // puts the surface at 95 - 89 * 0.92 = 13.1, below the rim at 6.
    double ly = bot - (bot - top) * level * 0.92;
    // How far down the surface lies, 0 at the rim and 1 at the foot. It moves both ends of the
    // surface inwards along the slanted walls, so the liquid touches the glass.
    double t = (ly - top) / (bot - top);
    cairo_new_path(cr);
    cairo_move_to(cr, x0 + (b0 - x0) * t, ly);
    cairo_line_to(cr, x1 + (b1 - x1) * t, ly);
    cairo_line_to(cr, b1, bot);
    cairo_line_to(cr, b0, bot);
    cairo_close_path(cr);
    set(cr, liquid);
    cairo_fill(cr);
  }
  if (part != "back") {
    outline();
    set(cr, {0.5, 0.7, 0.85, 0.9});
    cairo_set_line_width(cr, W * 0.04);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + W * 0.1, top + H * 0.1);
    cairo_line_to(cr, b0 + W * 0.06, bot - H * 0.12);
    set(cr, {1, 1, 1, 0.7});
    cairo_set_line_width(cr, W * 0.05);
    cairo_stroke(cr);
  }
}

// Curtain, blanket and door frames: the same cloth, folded away by `open` (0 closed, 1 open).
void draw_curtain(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#f48fb1"));
  double open = e.num("open", 0);
  // Even at open=1 a fifth of the width stays, gathered at the left.
  double w = W * (1 - 0.8 * open);
  int folds = 6;
  cairo_rectangle(cr, 0, 0, W, H * 0.06);
  set(cr, hex("#a1887f"));
  cairo_fill(cr);
  for (int i = 0; i < folds; ++i) {
    double x = i * w / folds;
    // One pixel wider than its share, so no hairline shows between two folds.
    cairo_rectangle(cr, x, H * 0.05, w / folds + 1, H * 0.95);
    set(cr, (i % 2) ? c : darker(c, 0.1));
    cairo_fill(cr);
  }
  ellipse(cr, w - 10, H * 0.55, 14, 40);
  set(cr, hex("#ffd54f"));
  if (open > 0.5) cairo_fill(cr);
  // Drops the ellipse when the curtain is too far closed for it to be filled; otherwise the next
  // shape's fill would take it in.
  cairo_new_path(cr);
}

void draw_blanket(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#7e57c2"));
  double cover = e.num("cover", 1);  // share of the bed still covered
  double x0 = e.num("from", 0);      // the bed's foot end, where the folded blanket lies
  // The x where the cloth ends, at least 12% of the way along so the folded part stays visible. W
  // = 500, from=100 and cover=0.5 give 100 + 400 * 0.5 = 300.
  double w = x0 + (W - x0) * std::max(0.12, cover);
  rounded_rect(cr, x0, H * 0.08, w - x0, H * 0.84, H * 0.1);
  fill_stroke(cr, c, darker(c, 0.3), H * 0.03);
  set(cr, lighter(c, 0.3));
  for (double x = x0 + H * 0.15; x < w - 20; x += H * 0.4) {
    draw_star(cr, x, H * 0.5, H * 0.12, lighter(c, 0.45));
  }
  // The folded roll at its edge.
  rounded_rect(cr, w - H * 0.25, H * 0.04, H * 0.3, H * 0.92, H * 0.15);
  fill_stroke(cr, lighter(c, 0.15), darker(c, 0.3), H * 0.03);
}

// A flat food layer seen from above at a slant (bread, cheese, a leaf): a rounded face turned by
// tilt= degrees, centred at centre=x,y (pixels from the bottom-left) with half sizes half=a,b,
// standing on its own edge depth= pixels thick. kind=bread has a crust, cheese holes, leaf a
// wavy rim and veins.
void slab_path(cairo_t* cr, double a, double b, double n, double wobble, int lobes) {
  // Traces a curve between an ellipse and a rectangle round the origin; the caller sets the place
  // and the turn. n = 2 would be an ellipse, and larger values push the sides out towards the box.
  cairo_new_path(cr);
  const int steps = 180;
  for (int i = 0; i <= steps; ++i) {
    double t = 2 * M_PI * i / steps;
    double c = std::cos(t), s = std::sin(t);
    // The radius swells and shrinks lobes times round the rim. A wobble of 0.05 moves it 5% either
    // way, and 0 leaves it smooth.
    double k = 1 + wobble * std::sin(lobes * t);
    // The sign is taken apart from the power, since a negative number raised to a fraction has no
    // real result and would break the path.
    double x = a * k * (c < 0 ? -1 : 1) * std::pow(std::abs(c), 2 / n);
    double y = b * k * (s < 0 ? -1 : 1) * std::pow(std::abs(s), 2 / n);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void draw_slab(cairo_t* cr, const Entry& e, double W, double H) {
  (void)W;
  auto c = nums(e.get("centre"));
  auto half = nums(e.get("half"));
  // There are no defaults for place and size, so an entry lacking either draws nothing.
  if (c.size() != 2 || half.size() != 2) return;
  const double cx = c[0], cy = H - c[1], a = half[0], b = half[1];
  const double tilt = -e.num("tilt", 0) * M_PI / 180;  // counter-clockwise on screen
  const double depth = e.num("depth", 0);
  const std::string kind = e.get("kind", "bread");
  RGB face = hex(e.get("color"), hex("#fff3d6"));
  RGB edge = hex(e.get("edge"), darker(face, 0.2));
  const double n = kind == "cheese" ? 6 : kind == "leaf" ? 2.4 : 3.6;
  const double wobble = kind == "leaf" ? 0.05 : 0;
  // dy is added before the turn, so copies at different depths stack straight down the picture
  // whatever the tilt. The path outlives the restore, ready to be filled by the caller.
  auto shape = [&](double dy, double inset) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy + dy);
    cairo_rotate(cr, tilt);
    slab_path(cr, a - inset, b - inset, n, wobble, 14);
    cairo_restore(cr);
  };
  // The edge: the face shape stacked downwards.
  for (double d = depth; d > 0; d -= 3) {
    // Starts with the deepest copy and comes up in steps of 3 pixels; the face is painted last, on
    // top of them.
    shape(d, 0);
    set(cr, edge);
    cairo_fill(cr);
  }
  shape(0, 0);
  fill_stroke(cr, kind == "bread" ? edge : face, darker(edge, 0.25), 4);
  if (kind == "bread") {
    // For bread the fill above was the crust colour. The same shape drawn inwards by 16% of the
    // smaller half size is the crumb, which leaves the crust showing as a band.
    shape(0, std::min(a, b) * 0.16);
    set(cr, face);
    cairo_fill(cr);
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, tilt);
  if (kind == "cheese") {
    // Place and radius in shares of the half sizes, so the holes scale and turn with the slice.
    // They are drawn at 60% of their width in height to match the slanted view.
    const double holes[][3] = {{-0.55, -0.3, 0.09}, {-0.1, 0.35, 0.12}, {0.42, -0.2, 0.1},
                               {0.2, 0.55, 0.07},   {-0.4, 0.5, 0.06},  {0.65, 0.4, 0.08}};
    for (const auto& h : holes) {
      ellipse(cr, h[0] * a, h[1] * b, h[2] * a, h[2] * a * 0.6);
      set(cr, darker(face, 0.18));
      cairo_fill(cr);
    }
  } else if (kind == "leaf") {
    set(cr, lighter(face, 0.35));
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, -a * 0.8, 0);
    cairo_line_to(cr, a * 0.8, 0);
    for (int i = -3; i <= 3; ++i) {
      if (i == 0) continue;
      // The stalk's side veins start on the middle line and lean towards one end, one to each
      // side; i = 0 was skipped, which leaves the centre bare.
      cairo_move_to(cr, i * a * 0.22, 0);
      cairo_line_to(cr, i * a * 0.22 + a * 0.12, (i % 2 ? 1 : -1) * b * 0.6);
      cairo_move_to(cr, i * a * 0.22, 0);
      cairo_line_to(cr, i * a * 0.22 + a * 0.12, (i % 2 ? -1 : 1) * b * 0.6);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void draw_door(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#c68642"));
  double open = e.num("open", 0);
  // Without box= the door fills the whole picture. The default is written out as text so both
  // cases go through the same parsing.
  auto box =
      nums(e.get("box", "0,0," + std::to_string(W) + "," + std::to_string(H)));  // x, y from bottom, w, h
  double bx = box[0], bw = box[2], bh = box[3], by = H - box[1] - bh;
  // The left side is the hinge: x stays put and the width shrinks to 12% at open=1, so a door 200
  // wide ends up 24 wide.
  double w = bw * (1 - 0.88 * open);
  rounded_rect(cr, bx, by, w, bh, 18);
  fill_stroke(cr, c, darker(c, 0.35), 8);
  // The panels keep 30 pixels free on both sides, so a door narrowed to 60 or less has no room for
  // them.
  if (w > 60) {
    rounded_rect(cr, bx + 30, by + 30, w - 60, bh * 0.45 - 30, 12);
    rounded_rect(cr, bx + 30, by + bh * 0.5, w - 60, bh * 0.5 - 30, 12);
    set(cr, lighter(c, 0.15));
    cairo_fill(cr);
  }
  ellipse(cr, bx + w - 28, by + bh / 2, 12, 12);
  set(cr, hex("#ffd54f"));
  cairo_fill(cr);
}

void draw_scribble(cairo_t* cr, const Entry& e, double W, double H) {
  Rng rng(e.name);
  set(cr, {1, 1, 1, 0.85});
  cairo_set_line_width(cr, std::max(3.0, H * 0.03));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int s = 0; s < 6; ++s) {
    double y = rng.range(H * 0.15, H * 0.85);
    cairo_move_to(cr, rng.range(W * 0.05, W * 0.3), y);
    for (int i = 0; i < 8; ++i) {
      // dy and x are drawn in statements of their own; as arguments of one call their order would
      // not be fixed and the same seed could give another scribble.
      double dy = rng.range(-H * 0.15, H * 0.15);
      double x = rng.range(W * 0.05, W * 0.95);
      cairo_line_to(cr, x, y + dy);
    }
    cairo_stroke(cr);
  }
}

// Rows of bubble sockets drawn on a silicone toy.
void draw_toy(cairo_t* cr, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#ff8a80"));
  std::string shape = e.get("shape", "round");
  cairo_new_path(cr);
  if (shape == "heart") {
    cairo_move_to(cr, W / 2, H * 0.97);
    // The control points lie partly outside the picture; a curve bends towards them without
    // reaching them, so the heart's sides stay in view.
    cairo_curve_to(cr, -W * 0.15, H * 0.55, W * 0.05, -H * 0.1, W / 2, H * 0.2);
    cairo_curve_to(cr, W * 0.95, -H * 0.1, W * 1.15, H * 0.55, W / 2, H * 0.97);
  } else if (shape == "star") {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
      double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2) ? 0.55 : 1.0;
      cairo_line_to(cr, W / 2 + std::cos(a) * rr * W * 0.5, H * 0.55 + std::sin(a) * rr * H * 0.47);
    }
    cairo_close_path(cr);
  } else {
    // radius= is a share of the shorter side here, unlike in draw_panel, where it is in pixels.
    rounded_rect(cr, W * 0.02, H * 0.02, W * 0.96, H * 0.96, std::min(W, H) * e.num("radius", 0.3));
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, H);
  const char* rainbow[] = {"#ff8a80", "#ffd180", "#ffff8d", "#b9f6ca", "#80d8ff", "#b388ff"};
  for (int i = 0; i < 6; ++i) {
    // Each rainbow colour takes on a quarter of color=, which therefore tints the toy rather than
    // filling it.
    RGB k = mix(hex(rainbow[i]), c, 0.25);
    // Six stops at 0, 0.2 and so on up to 1, which spread the colours evenly from the top-left
    // corner to the bottom-right.
    cairo_pattern_add_color_stop_rgb(p, i / 5.0, k.r, k.g, k.b);
  }
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  set(cr, {1, 1, 1, 0.9});
  cairo_set_line_width(cr, std::min(W, H) * 0.025);
  cairo_stroke(cr);
  // Items of x,y,radius parted by semicolons, in pixels from the bottom-left. Short items are
  // skipped, and so is the single empty one that split returns when the key is missing.
  for (const auto& pt : split(e.get("sockets"), ';')) {
    auto v = nums(pt);
    if (v.size() < 3) continue;
    ellipse(cr, v[0], H - v[1], v[2], v[2]);
    set(cr, {0, 0, 0, 0.12});
    cairo_fill(cr);
  }
}

// Clothes, drawn to sit over the dressed character.
void draw_cloth(cairo_t* cr, const std::string& kind, const Entry& e, double W, double H) {
  RGB c = hex(e.get("color"), hex("#ef5350"));
  RGB c2 = hex(e.get("color2"), lighter(c, 0.5));
  std::string pattern = e.get("pattern");
  double lw = std::min(W, H) * 0.03;
  cairo_new_path(cr);
  if (kind == "shirt") {
    // Each garment is laid out in shares of the picture and left as the current path; filling,
    // pattern and outline below are common to all kinds.
    cairo_move_to(cr, W * 0.3, H * 0.04);
    cairo_line_to(cr, W * 0.7, H * 0.04);
    cairo_line_to(cr, W * 0.98, H * 0.22);
    cairo_line_to(cr, W * 0.88, H * 0.45);
    cairo_line_to(cr, W * 0.78, H * 0.4);
    cairo_line_to(cr, W * 0.78, H * 0.97);
    cairo_line_to(cr, W * 0.22, H * 0.97);
    cairo_line_to(cr, W * 0.22, H * 0.4);
    cairo_line_to(cr, W * 0.12, H * 0.45);
    cairo_line_to(cr, W * 0.02, H * 0.22);
    cairo_close_path(cr);
  } else if (kind == "pants") {
    cairo_move_to(cr, W * 0.1, H * 0.03);
    cairo_line_to(cr, W * 0.9, H * 0.03);
    cairo_line_to(cr, W * 0.95, H * 0.97);
    cairo_line_to(cr, W * 0.56, H * 0.97);
    cairo_line_to(cr, W * 0.5, H * 0.3);
    cairo_line_to(cr, W * 0.44, H * 0.97);
    cairo_line_to(cr, W * 0.05, H * 0.97);
    cairo_close_path(cr);
  } else if (kind == "socks") {
    for (int s : {0, 1}) {
      double x = s ? W * 0.56 : W * 0.08;
      rounded_rect(cr, x, H * 0.02, W * 0.2, H * 0.8, W * 0.05);
      ellipse(cr, x + W * 0.2, H * 0.76, W * 0.16, H * 0.2);
    }
  } else if (kind == "shoes") {
    for (int s : {0, 1}) {
      double x = s ? W * 0.52 : W * 0.04;
      rounded_rect(cr, x, H * 0.15, W * 0.44, H * 0.8, H * 0.35);
    }
  } else if (kind == "tie") {
    cairo_move_to(cr, W * 0.3, H * 0.02);
    cairo_line_to(cr, W * 0.7, H * 0.02);
    cairo_line_to(cr, W * 0.58, H * 0.16);
    cairo_line_to(cr, W * 0.9, H * 0.82);
    cairo_line_to(cr, W * 0.5, H * 0.98);
    cairo_line_to(cr, W * 0.1, H * 0.82);
    cairo_line_to(cr, W * 0.42, H * 0.16);
    cairo_close_path(cr);
  }
  // The clip further down uses up the path, and it is needed once more for the outline, so a copy
  // is kept. It has to be freed by hand.
  cairo_path_t* outline = cairo_copy_path(cr);
  set(cr, c);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  // From here until the restore, drawing reaches the inside of the garment alone, so the patterns
  // may simply cover the whole picture.
  cairo_clip(cr);
  cairo_new_path(cr);
  set(cr, c2);
  if (pattern == "stripes") {
    for (double y = 0; y < H; y += H * 0.14) cairo_rectangle(cr, 0, y, W, H * 0.06);
    cairo_fill(cr);
  } else if (pattern == "dots") {
    for (double y = H * 0.1; y < H; y += H * 0.16)
      for (double x = W * 0.1; x < W; x += W * 0.16) {
        ellipse(cr, x, y, std::min(W, H) * 0.035, std::min(W, H) * 0.035);
        cairo_fill(cr);
      }
  } else if (pattern == "star") {
    draw_star(cr, W / 2, H * 0.5, std::min(W, H) * 0.18, c2);
  } else if (pattern == "check") {
    for (double y = 0; y < H; y += H * 0.12)
      for (double x = (static_cast<int>(y / (H * 0.12)) % 2) * W * 0.1; x < W; x += W * 0.2) {
        cairo_rectangle(cr, x, y, W * 0.1, H * 0.12);
      }
    cairo_fill(cr);
  } else if (pattern == "band") {
    cairo_rectangle(cr, 0, H * 0.1, W, H * 0.16);
    cairo_fill(cr);
  }
  // Lifts the clip before the outline is stroked; with it still in force the outer half of the
  // line would be cut away.
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, outline);
  cairo_path_destroy(outline);
  set(cr, darker(c, 0.35));
  cairo_set_line_width(cr, lw);
  cairo_stroke(cr);
}

// ---- particle textures ---------------------------------------------------------------------

void draw_texture(cairo_t* cr, const std::string& kind, double W, double H) {
  if (kind == "star") {
    // The glow goes first, so that the star stays crisp on top of it.
    soft_circle(cr, W, H, {1, 1, 1, 0.55});
    draw_star(cr, W / 2, H / 2, W * 0.45, {1, 1, 1, 1});
  } else if (kind == "confetti") {
    rounded_rect(cr, W * 0.2, H * 0.32, W * 0.6, H * 0.36, W * 0.06);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
  } else if (kind == "bubble") {
    // A faint body, a stronger rim and a small solid highlight at the upper left, so the middle
    // stays see-through.
    ellipse(cr, W / 2, H / 2, W * 0.45, H * 0.45);
    set(cr, {0.85, 0.95, 1, 0.35});
    cairo_fill_preserve(cr);
    set(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, W * 0.05);
    cairo_stroke(cr);
    ellipse(cr, W * 0.36, H * 0.34, W * 0.1, H * 0.07);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
  } else if (kind == "drop") {
    draw_drop(cr, {1, 1, 1, 1}, W, H);
  } else if (kind == "dust" || kind == "smoke") {
    soft_circle(cr, W, H, {1, 1, 1, kind == "dust" ? 0.9 : 0.7});
  } else if (kind == "shard") {
    cairo_move_to(cr, W * 0.2, H * 0.1);
    cairo_line_to(cr, W * 0.9, H * 0.4);
    cairo_line_to(cr, W * 0.35, H * 0.9);
    cairo_close_path(cr);
    set(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
  } else if (kind == "zzz") {
    RGB w{1, 1, 1, 1};
    RGB ol{0.3, 0.3, 0.6, 1};
    text_in_box(cr, "Z", "Comfortaa Bold", 0, 0, W, H, w, &ol, W * 0.06);
  }
}

// Line drawings for the colouring game: `fill` gives the paintable area, `line` its outline.
void draw_lineart(cairo_t* cr, const std::string& shape, const std::string& mode, double W, double H) {
  double s = std::min(W, H);
  double cx = W / 2, cy = H / 2;
  cairo_new_path(cr);
  // Unlike draw_star, these helpers just add to the path. A shape made of several parts is then
  // filled or stroked in one go at the end.
  auto star = [&](double x, double y, double r) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
      double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2) ? r * 0.45 : r;
      cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    cairo_close_path(cr);
  };
  auto circle = [&](double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  };
  if (shape == "star") {
    star(cx, cy + s * 0.05, s * 0.46);
  } else if (shape == "heart") {
    cairo_move_to(cr, cx, cy + s * 0.4);
    cairo_curve_to(cr, cx - s * 0.7, cy - s * 0.05, cx - s * 0.3, cy - s * 0.6, cx, cy - s * 0.2);
    cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.6, cx + s * 0.7, cy - s * 0.05, cx, cy + s * 0.4);
    cairo_close_path(cr);
  } else if (shape == "sun") {
    circle(cx, cy, s * 0.25);
    for (int i = 0; i < 10; ++i) {
      double a = i * M_PI / 5;
      cairo_new_sub_path(cr);
      // Each ray is a triangle 0.12 radians wide to either side, with its base at 0.3 s, clear of
      // the disc's edge at 0.25 s, and its tip at 0.47 s.
      cairo_move_to(cr, cx + std::cos(a - 0.12) * s * 0.3, cy + std::sin(a - 0.12) * s * 0.3);
      cairo_line_to(cr, cx + std::cos(a) * s * 0.47, cy + std::sin(a) * s * 0.47);
      cairo_line_to(cr, cx + std::cos(a + 0.12) * s * 0.3, cy + std::sin(a + 0.12) * s * 0.3);
      cairo_close_path(cr);
    }
  } else if (shape == "house") {
    cairo_move_to(cr, cx - s * 0.45, cy - s * 0.02);
    cairo_line_to(cr, cx, cy - s * 0.45);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.02);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.35, cy - s * 0.02, s * 0.7, s * 0.45);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.08, cy + s * 0.18, s * 0.16, s * 0.25);
  } else if (shape == "apple") {
    circle(cx - s * 0.14, cy + s * 0.05, s * 0.3);
    circle(cx + s * 0.14, cy + s * 0.05, s * 0.3);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.03, cy - s * 0.42, s * 0.06, s * 0.16);
    ellipse(cr, cx + s * 0.14, cy - s * 0.36, s * 0.12, s * 0.06);
  } else if (shape == "fish") {
    ellipse(cr, cx - s * 0.06, cy, s * 0.34, s * 0.22);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx + s * 0.24, cy);
    cairo_line_to(cr, cx + s * 0.48, cy - s * 0.2);
    cairo_line_to(cr, cx + s * 0.48, cy + s * 0.2);
    cairo_close_path(cr);
    circle(cx - s * 0.22, cy - s * 0.05, s * 0.04);
  } else if (shape == "flower") {
    for (int i = 0; i < 6; ++i) {
      double a = i * M_PI / 3;
      // Six petals 60 degrees apart on a circle of 0.2 s. Their radius of 0.14 s makes neighbours
      // overlap, and the centre added below closes the gap in the middle.
      circle(cx + std::cos(a) * s * 0.2, cy - s * 0.12 + std::sin(a) * s * 0.2, s * 0.14);
    }
    circle(cx, cy - s * 0.12, s * 0.12);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.03, cy + s * 0.1, s * 0.06, s * 0.38);
    ellipse(cr, cx + s * 0.12, cy + s * 0.3, s * 0.12, s * 0.05);
  } else if (shape == "tree") {
    circle(cx, cy - s * 0.18, s * 0.28);
    circle(cx - s * 0.2, cy - s * 0.02, s * 0.2);
    circle(cx + s * 0.2, cy - s * 0.02, s * 0.2);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.08, cy + s * 0.12, s * 0.16, s * 0.36);
  } else if (shape == "balloon") {
    ellipse(cr, cx, cy - s * 0.12, s * 0.28, s * 0.34);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - s * 0.05, cy + s * 0.24);
    cairo_line_to(cr, cx + s * 0.05, cy + s * 0.24);
    cairo_line_to(cr, cx, cy + s * 0.3);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - s * 0.008, cy + s * 0.3, s * 0.016, s * 0.18);
  } else if (shape == "car") {
    rounded_rect(cr, cx - s * 0.46, cy - s * 0.05, s * 0.92, s * 0.26, s * 0.06);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - s * 0.26, cy - s * 0.05);
    cairo_line_to(cr, cx - s * 0.16, cy - s * 0.28);
    cairo_line_to(cr, cx + s * 0.18, cy - s * 0.28);
    cairo_line_to(cr, cx + s * 0.3, cy - s * 0.05);
    cairo_close_path(cr);
    circle(cx - s * 0.25, cy + s * 0.22, s * 0.1);
    circle(cx + s * 0.25, cy + s * 0.22, s * 0.1);
  }
  if (mode == "fill") {
    // With the winding rule overlapping parts, such as the two circles of the apple, count as one
    // area, where the even-odd rule would leave the overlap empty. Fill and line come from the
    // same path, so the two pictures match.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set(cr, {1, 1, 1, 1});
    cairo_fill(cr);
  } else {
    set(cr, {0.1, 0.1, 0.1, 1});
    cairo_set_line_width(cr, s * 0.018);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
}

// ---- the whole picture -----------------------------------------------------------------------

void apply(cairo_t* cr, const Entry& e, const std::string& key, const std::string& value, double W,
           double H) {
  // A key without a branch here, such as color or pad, is a setting that drawing code reads
  // through e, and passes without effect. For a repeated key the value must come from the
  // argument, as e.get would find just the first one.
  auto flipY = [&](double y) { return H - y; };
  if (key == "fill") {
    set(cr, hex(value));
    cairo_paint(cr);
  } else if (key == "grad") {
    auto c = split(value, ',');
    // A single colour is used for both ends, which gives an even fill.
    RGB a = hex(c[0]), b = hex(c.size() > 1 ? c[1] : c[0]);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  } else if (key == "plate") {
    RGB c = hex(value);
    double m = std::min(W, H) * 0.04;
    rounded_rect(cr, m, m, W - 2 * m, H - 2 * m, std::min(W, H) * 0.2);
    fill_stroke(cr, c, darker(c, 0.25), m * 0.8);
  } else if (key == "round") {
    RGB c = hex(value);
    double r = std::min(W, H) / 2 * 0.94;
    ellipse(cr, W / 2, H / 2, r, r);
    fill_stroke(cr, c, darker(c, 0.25), r * 0.06);
  } else if (key == "emoji") {
    // pad= is a share of the shorter side, 4% unless given, so the glyph keeps its distance at any
    // picture size.
    double pad = e.num("pad", 0.04) * std::min(W, H);
    emoji_in_box(cr, value, pad, pad, W - 2 * pad, H - 2 * pad, e.num("rot", 0), e.get("flip") == "1");
  } else if (key == "at") {
    // glyph@x,y,size[,rotation]: centre in picture pixels from the bottom-left, size in pixels.
    size_t atpos = value.rfind('@');
    // The last @ parts the glyph from its numbers; without one, or with fewer than three numbers
    // after it, the key draws nothing.
    if (atpos == std::string::npos) return;
    auto v = nums(value.substr(atpos + 1));
    if (v.size() < 3) return;
    double s = v[2];
    emoji_in_box(cr, value.substr(0, atpos), v[0] - s / 2, flipY(v[1]) - s / 2, s, s,
                 v.size() > 3 ? v[3] : 0);
  } else if (key == "box") {
    // x,y,w,h,#colour[,radius]: a rounded block in picture pixels from the bottom-left.
    auto parts = split(value, ',');
    if (parts.size() < 5) return;
    double x = std::atof(parts[0].c_str()), y = std::atof(parts[1].c_str());
    double w = std::atof(parts[2].c_str()), h = std::atof(parts[3].c_str());
    // A block that reaches past an edge of the scene (a ground, a table top) runs on through the
    // background's margin.
    const Bleed b = bleed_of(e);
    // w is changed before x because it needs the old x. In a scene 640 wide with bleed 100, a
    // block with x -10 and width 660 becomes x -120 and width 770, its right edge still at 650;
    // the next line then moves that edge to 760, 20 pixels past the canvas.
    if (b.x > 0 && x < 0) w += x - (-b.x - 20), x = -b.x - 20;
    if (b.x > 0 && x + w > W) w = W + b.x + 20 - x;
    if (b.y > 0 && y < 0) h += y - (-b.y - 20), y = -b.y - 20;
    if (b.y > 0 && y + h > H) h = H + b.y + 20 - y;
    RGB c = hex(parts[4]);
    // Worked out after the stretching, so the default radius follows the final size of the block.
    double r = parts.size() > 5 ? std::atof(parts[5].c_str()) : std::min(w, h) * 0.15;
    rounded_rect(cr, x, flipY(y + h), w, h, r);
    fill_stroke(cr, c, darker(c, 0.25), std::max(2.0, std::min(w, h) * 0.03));
  } else if (key == "oval") {
    auto parts = split(value, ',');
    if (parts.size() < 5) return;
    // Here the first two numbers are the centre and the next two half sizes, while box gives a
    // corner and full sizes.
    ellipse(cr, std::atof(parts[0].c_str()), flipY(std::atof(parts[1].c_str())), std::atof(parts[2].c_str()),
            std::atof(parts[3].c_str()));
    RGB c = hex(parts[4]);
    fill_stroke(cr, c, darker(c, 0.25), 3);
  } else if (key == "holes") {
    // x,y,rx,ry;...: transparent openings (eyes) in picture pixels from the bottom-left.
    for (const auto& h : split(value, ';')) {
      auto v = nums(h);
      if (v.size() < 4) continue;
      // Wipes what earlier keys have painted, so this key belongs after the drawing it should
      // pierce; keys that follow can paint over the opening again.
      cairo_save(cr);
      ellipse(cr, v[0], flipY(v[1]), v[2], v[3]);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  } else if (key == "text") {
    RGB fg = hex(e.get("fg"), hex("#ffffff"));
    // The word none is no colour, so hex gives the fallback here, but the call below then passes a
    // null pointer and no outline is drawn.
    RGB ol = hex(e.get("outline"), hex("#e65100"));
    auto box = nums(e.get("textbox"));  // x, y from bottom, w, h
    double x = W * 0.06, y = H * 0.1, w = W * 0.88, h = H * 0.8;
    // The default box leaves a margin of 6% at the sides and 10% above and below; textbox=
    // replaces it only when all four numbers are there.
    if (box.size() == 4) {
      x = box[0];
      w = box[2];
      h = box[3];
      y = flipY(box[1] + box[3]);
    }
    text_in_box(cr, value, e.get("font", "Comfortaa Bold"), x, y, w, h, fg,
                e.get("outline") == "none" ? nullptr : &ol, std::min(w, h) * 0.06,
                e.get("textalign") == "left");
  } else if (key == "draw") {
    // Chooses the routine by name. A name without a branch draws nothing and reports nothing.
    if (value == "room") {
      draw_room(cr, e, W, H);
    } else if (value == "outdoor") {
      draw_outdoor(cr, e, W, H);
    } else if (value == "road") {
      draw_road(cr, e, W, H);
    } else if (value == "button") {
      draw_button(cr, e, W, H);
    } else if (value == "panel") {
      draw_panel(cr, e, W, H);
    } else if (value == "bubble") {
      draw_bubble(cr, e, W, H);
    } else if (value == "slab") {
      draw_slab(cr, e, W, H);
    } else if (value == "dot") {
      draw_dot(cr, hex(e.get("color"), hex("#4fc1e9")), W, H);
    } else if (value == "drop") {
      draw_drop(cr, hex(e.get("color"), hex("#8fd3fe")), W, H);
    } else if (value == "foam") {
      draw_foam(cr, e, W, H);
    } else if (value == "blob") {
      draw_blob(cr, e, W, H);
    } else if (value == "web") {
      draw_web(cr, W, H);
    } else if (value == "ring") {
      draw_ring(cr, hex(e.get("color"), hex("#ff1744")), W, H, e.num("width", std::min(W, H) * 0.08));
    } else if (value == "cloud") {
      draw_cloud_shape(cr, 0, 0, W, H, hex(e.get("color"), {1, 1, 1, 1}));
    } else if (value == "glass") {
      draw_glass(cr, e, W, H);
    } else if (value == "curtain") {
      draw_curtain(cr, e, W, H);
    } else if (value == "blanket") {
      draw_blanket(cr, e, W, H);
    } else if (value == "door") {
      draw_door(cr, e, W, H);
    } else if (value == "scribble") {
      draw_scribble(cr, e, W, H);
    } else if (value == "toy") {
      draw_toy(cr, e, W, H);
    } else if (value == "lineart") {
      if (e.get("card") == "1") {
        rounded_rect(cr, 8, 8, W - 16, H - 16, std::min(W, H) * 0.08);
        fill_stroke(cr, {1, 1, 1, 1}, hex("#90caf9"), std::min(W, H) * 0.03);
        cairo_save(cr);
        // Moved in by a tenth and shrunk to 80%, the drawing sits centred with an even margin on
        // its card. The scale also thins its lines by the same share.
        cairo_translate(cr, W * 0.1, H * 0.1);
        cairo_scale(cr, 0.8, 0.8);
        draw_lineart(cr, e.get("shape"), "line", W, H);
        cairo_restore(cr);
      } else {
        draw_lineart(cr, e.get("shape"), e.get("mode", "line"), W, H);
      }
    } else if (value == "polygon") {
      // points=x,y;x,y;...: a closed shape in picture pixels from the bottom-left, with a face.
      RGB c = hex(e.get("color"), hex("#ffcc80"));
      cairo_new_path(cr);
      double sx = 0, sy = 0;
      int n = 0;
      for (const auto& pt : split(e.get("points"), ';')) {
        auto v = nums(pt);
        if (v.size() < 2) continue;
        cairo_line_to(cr, v[0], flipY(v[1]));
        // Sums of the corners, in cairo coordinates, for the mean point where the face goes.
        sx += v[0];
        sy += flipY(v[1]);
        ++n;
      }
      cairo_close_path(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      fill_stroke(cr, c, darker(c, 0.45), std::min(W, H) * 0.02);
      // The face sits at the mean of the corners and is 28% of the picture's width across. Without
      // a readable corner n is 0, and the test avoids the division.
      if (n > 0 && e.has("face"))
        emoji_in_box(cr, e.get("face"), sx / n - W * 0.14, sy / n - W * 0.14, W * 0.28, W * 0.28);
    } else if (value == "arrow") {
      // Points up; the hint turns it to point where it is needed.
      RGB c = hex(e.get("color"), hex("#ff7043"));
      cairo_new_path(cr);
      // From the tip clockwise round the head, down one side of the shaft and up the other.
      cairo_move_to(cr, W / 2, H * 0.03);
      cairo_line_to(cr, W * 0.96, H * 0.45);
      cairo_line_to(cr, W * 0.68, H * 0.45);
      cairo_line_to(cr, W * 0.68, H * 0.97);
      cairo_line_to(cr, W * 0.32, H * 0.97);
      cairo_line_to(cr, W * 0.32, H * 0.45);
      cairo_line_to(cr, W * 0.04, H * 0.45);
      cairo_close_path(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      fill_stroke(cr, c, {1, 1, 1, 1}, W * 0.06);
    } else if (value == "star") {
      draw_star(cr, W / 2, H / 2, std::min(W, H) * 0.48, hex(e.get("color"), hex("#ffd54f")));
    } else if (value == "soft") {
      soft_circle(cr, W, H, hex(e.get("color"), hex("#ffffffcc")));
    } else if (value == "frame") {
      rounded_rect(cr, 6, 6, W - 12, H - 12, 14);
      set(cr, hex(e.get("color"), hex("#ff4081")));
      cairo_set_line_width(cr, 6);
      double dash[] = {18, 10};
      // Set before the stroke and taken off right after it, so shapes of later keys get solid
      // lines.
      cairo_set_dash(cr, dash, 2, 0);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    } else if (value == "shirt" || value == "pants" || value == "socks" || value == "shoes" ||
               value == "tie") {
      draw_cloth(cr, value, e, W, H);
    } else if (value == "texture") {
      draw_texture(cr, e.get("texture"), W, H);
    } else if (value == "hitarea") {
      // Hidden touch areas: a faint dashed outline so they can be seen on the contact sheet.
      rounded_rect(cr, 2, 2, W - 4, H - 4, 8);
      set(cr, {1, 1, 1, 0.25});
      cairo_fill_preserve(cr);
      set(cr, {0.3, 0.3, 0.3, 0.5});
      double dash[] = {8, 6};
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    } else if (value == "bar") {
      RGB c = hex(e.get("color"), hex("#66bb6a"));
      double r = H * 0.45;
      rounded_rect(cr, 2, 2, W - 4, H - 4, r);
      // Light at the top, the plain colour halfway down and a darker tone at the foot, which makes
      // the bar look round.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
      RGB l = lighter(c, 0.45);
      cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
      cairo_pattern_add_color_stop_rgb(p, 0.5, c.r, c.g, c.b);
      cairo_pattern_add_color_stop_rgb(p, 1, darker(c, 0.2).r, darker(c, 0.2).g, darker(c, 0.2).b);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
    } else if (value == "kid" || value == "head" || value == "body") {
      Kid k = kid_from(e, W, H);
      if (value == "body") {
        auto n = nums(e.get("neck"));
        if (n.size() == 2) draw_body(cr, k, n[0], flipY(n[1]), e.get("pose", "torso"), W, H);
      } else {
        auto ey = nums(e.get("eyes"));
        // The place of the eyes has no default; the whole child hangs on it, so without two
        // numbers nothing is drawn.
        if (ey.size() != 2) return;
        double ex = ey[0], eyy = flipY(ey[1]);
        if (value == "kid") {
          std::string pose = e.get("pose", "stand");
          // The chin ends 1.08 R below the eyes, so a neck point at 1.0 R is just covered by it
          // and head and body join without a gap.
          double neck_y = eyy + k.R * 1.0;
          if (pose == "lie") {
            // Lying in bed, the crown of the head to the right: the whole child turns a quarter.
            cairo_save(cr);
            // The origin goes to the eyes and the axes turn a quarter clockwise, so what is down
            // for the body points left on the picture and up points right.
            cairo_translate(cr, ex, eyy);
            cairo_rotate(cr, M_PI / 2);
            Kid lying = k;
            // Hands and feet given in the entry are places on the unturned picture and would land
            // elsewhere in the turned frame, so both return to their natural values.
            lying.hands.clear();
            // The body is then drawn with four times H, because its length now runs along the
            // picture's width and must not be cut short by the height.
            lying.feet = -1;
            // Arms along the body, so nothing pokes out over the blanket's hem.
            lying.arm_spread = 0.42;
            // lieshift= lowers the body onto the mattress, below the head on its pillow.
            draw_body(cr, lying, e.num("lieshift", 0), k.R * 1.0, "stand", W, H * 4);
            draw_head(cr, k, 0, 0, e.get("mouth", "smile"), e.get("face", "holes"), e.num("mouthy", 0.5));
            cairo_restore(cr);
            return;
          }
          draw_body(cr, k, ex, neck_y, pose, W, H);
        }
        // headr= draws a smaller head than the body's size would give (the neck stays put).
        Kid head = k;
        head.R = e.num("headr", k.R);
        draw_head(cr, head, ex, eyy, e.get("mouth", "smile"), e.get("face", "holes"), e.num("mouthy", 0.5));
      }
    } else if (value == "eyewhites" || value == "pupils" || value == "eyelids") {
      // Whites, pupils and lids share these settings and defaults, so pictures of one size and
      // with equal settings line up when laid over each other.
      double sep = e.num("sep", W * 0.3), r = e.num("r", H * 0.4);
      auto off = nums(e.get("offset", "0,0"));  // eye centres from the picture centre, y up
      double cx = W / 2 + off[0], cy0 = H / 2 - (off.size() > 1 ? off[1] : 0);
      bool vertical = e.get("vertical") == "1";
      for (int s : {-1, 1}) {
        // vertical=1 puts the eyes one above the other, for a head lying on its side; sep is then
        // measured downwards and upwards.
        double x = vertical ? cx : cx + s * sep;
        double cy = vertical ? cy0 + s * sep : cy0;
        if (value == "eyewhites") {
          ellipse(cr, x, cy, r, r * 1.05);
          fill_stroke(cr, {1, 1, 1, 1}, hex("#90a4ae"), r * 0.06);
        } else if (value == "pupils") {
          ellipse(cr, x, cy, r, r);
          set(cr, hex(e.get("color"), hex("#4e342e")));
          cairo_fill(cr);
          ellipse(cr, x, cy, r * 0.55, r * 0.55);
          set(cr, hex("#1b1b1b"));
          cairo_fill(cr);
          // The shine lies up and to the left on both eyes and is not mirrored, as if from a
          // single light.
          ellipse(cr, x - r * 0.35, cy - r * 0.35, r * 0.25, r * 0.25);
          set(cr, {1, 1, 1, 1});
          cairo_fill(cr);
        } else {
          RGB skin = hex(e.get("skin"), hex("#ffd3b0"));
          // The lid is as large as the white in eyewhites, 1.05 r high, so it covers the whole
          // eye.
          ellipse(cr, x, cy, r, r * 1.05);
          set(cr, darker(skin, 0.05));
          cairo_fill(cr);
          cairo_new_path(cr);
          // A closed eye curves towards the chin; a lying child's chin is to the left.
          if (vertical)
            cairo_arc(cr, x + r * 0.1, cy, r * 0.75, M_PI * 0.65, M_PI * 1.35);
          else
            cairo_arc(cr, x, cy - r * 0.1, r * 0.75, M_PI * 0.15, M_PI * 0.85);
          set(cr, hex("#3b2a20"));
          cairo_set_line_width(cr, r * 0.14);
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_stroke(cr);
        }
      }
    } else if (value == "mouth") {
      std::string style = e.get("style", "smile");
      // lift=PX draws the mouth that far above the picture's middle, in a box mh=PX high.
      const double lift = e.num("lift", 0);
      const double H_full = H;
      // H is this call's own copy, so changing it touches nothing else. The move below centres the
      // smaller box and then lifts it: for a picture 200 high, mh=100 and lift=20 shift it down by
      // 50 - 20 = 30.
      H = e.num("mh", H);
      cairo_save(cr);
      cairo_translate(cr, 0, (H_full - H) / 2 - lift);
      double s = std::min(W, H);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      if (style == "open" || style == "chew") {
        ellipse(cr, W / 2, H / 2, W * 0.4, H * (style == "chew" ? 0.22 : 0.38));
        fill_stroke(cr, hex("#8e2a2a"), hex("#c0392b"), s * 0.08);
        if (style == "open") {
          ellipse(cr, W / 2, H * 0.66, W * 0.22, H * 0.14);
          set(cr, hex("#ef9a9a"));
          cairo_fill(cr);
        }
      } else {
        cairo_new_path(cr);
        // The lower arc of a circle, closed by a straight line on top. The radius follows the
        // width alone, so a wider picture gives a deeper smile.
        cairo_arc(cr, W / 2, H * 0.05, W * 0.4, M_PI * 0.2, M_PI * 0.8);
        cairo_close_path(cr);
        fill_stroke(cr, hex("#c0392b"), hex("#8e2a2a"), s * 0.06);
      }
      cairo_restore(cr);
    } else if (value == "hairtop") {
      // The top of a head of hair over the crown (the picture's top edge is the crown), with a
      // swept fringe of locks along its lower edge and a shine. `crown=rx,ry` is the head's hair
      // ellipse; its centre lies `crown`'s ry below the top edge.
      RGB c = hex(e.get("color"), hex("#6b3e26"));
      auto cw = nums(e.get("crown"));
      // Without a usable crown= the ellipse is guessed from the picture, a bit narrower than its
      // width and with its centre below the bottom edge.
      double rx = cw.size() == 2 ? cw[0] : W * 0.47, ry = cw.size() == 2 ? cw[1] : H * 1.3;
      double low = e.num("low", H * 0.25);  // the fringe's lowest point above the bottom edge
      cairo_save(cr);
      // The centre lies ry below the top, so the ellipse just touches the upper edge. As a clip it
      // keeps the locks within the shape of the head.
      ellipse(cr, W / 2, ry, rx, ry);
      cairo_clip(cr);
      cairo_new_path(cr);
      // The upper corners lie 10 pixels outside, so the top and side lines of the stroked shape
      // fall off the picture and just the fringe's edge shows.
      cairo_move_to(cr, -10, -10);
      cairo_line_to(cr, W + 10, -10);
      cairo_line_to(cr, W + 10, H);
      const int locks = 5;
      double x0 = W + 10, y0 = H;
      for (int i = 1; i <= locks; ++i) {
        double t = static_cast<double>(i) / locks;
        // Goes from right to left in five equal steps, from 10 pixels outside one side to 10
        // outside the other.
        double x = W + 10 - t * (W + 20);
        // The locks sweep to the left and hang lowest just left of the middle.
        double y = H - low - (H * 0.35) * std::pow(std::abs(t - 0.6) / 0.6, 1.6) + (i == locks ? low : 0);
        // At t = 0.6 the lock hangs lowest, as the power term is 0. At t = 0.2 the term is (0.4 /
        // 0.6)^1.6, about 0.52, which lifts the point by 0.18 H. The last lock adds low again, so
        // the hair comes down at the left side.
        cairo_curve_to(cr, x0 - (x0 - x) * 0.2, y0 + H * 0.12, x + (x0 - x) * 0.35, y + H * 0.05, x,
                       y - H * 0.08);
        // The next lock starts where this one ended, 0.08 H above y, which gives the small notches
        // between them.
        x0 = x;
        y0 = y - H * 0.08;
      }
      cairo_close_path(cr);
      set(cr, c);
      cairo_fill_preserve(cr);
      set(cr, darker(c, 0.35));
      cairo_set_line_width(cr, std::min(W, H) * 0.025);
      cairo_stroke(cr);
      // Shine.
      cairo_new_path(cr);
      // The top of the circle is at 1.5 pi, so the arc stops just short of it and the shine lies
      // to the left of the crown.
      cairo_arc(cr, W * 0.42, ry, ry * 0.88, M_PI * 1.32, M_PI * 1.48);
      set(cr, lighter(c, 0.35));
      cairo_set_line_width(cr, H * 0.07);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
      cairo_restore(cr);
      // Drawn after the restore has lifted the clip, which would have cut away the outer half of
      // this rim.
      ellipse(cr, W / 2, ry, rx, ry);
      set(cr, darker(c, 0.35));
      cairo_set_line_width(cr, std::min(W, H) * 0.025);
      cairo_stroke(cr);
    } else if (value == "cap") {
      // A baseball cap seen from the front: a dome from `base` (above the bottom edge) up to the
      // top edge, a seam and a button on top, the peak in front at the base.
      RGB c = hex(e.get("color"), hex("#1e88e5"));
      double base = e.num("base", H * 0.2);
      double by = H - base, dome_w = W * 0.45;
      cairo_new_path(cr);
      cairo_move_to(cr, W / 2 - dome_w, by);
      cairo_curve_to(cr, W / 2 - dome_w, H * 0.02 - (by - H * 0.02) * 0.1, W / 2 + dome_w,
                     H * 0.02 - (by - H * 0.02) * 0.1, W / 2 + dome_w, by);
      cairo_close_path(cr);
      fill_stroke(cr, c, darker(c, 0.3), H * 0.02);
      cairo_new_path(cr);
      cairo_move_to(cr, W / 2, H * 0.06);
      cairo_curve_to(cr, W / 2 - dome_w * 0.15, by * 0.45, W / 2 - dome_w * 0.15, by * 0.8,
                     W / 2 - dome_w * 0.1, by);
      set(cr, darker(c, 0.2));
      cairo_set_line_width(cr, H * 0.015);
      cairo_stroke(cr);
      ellipse(cr, W / 2, H * 0.05, W * 0.04, H * 0.03);
      fill_stroke(cr, darker(c, 0.15), darker(c, 0.35), H * 0.01);
      // Peak.
      ellipse(cr, W / 2 + W * 0.06, by, W * 0.44, std::max(base * 0.8, H * 0.06));
      // Comes after the dome and hides the middle of its lower line, so the peak appears to stand
      // in front.
      fill_stroke(cr, darker(c, 0.12), darker(c, 0.4), H * 0.02);
      ellipse(cr, W / 2 - W * 0.16, by - H * 0.38, W * 0.06, H * 0.08);
      set(cr, lighter(c, 0.4));
      cairo_fill(cr);
    } else if (value == "eggcrack") {
      // An egg as big as the egg glyph fitted to the picture, cracked open by `open` (0 to 1): at 0
      // only the zigzag crack across its middle (drawn over the glyph), then the two halves of the
      // shell lift and tip apart while the white and the yolk drop out between them.
      RGB shell = hex(e.get("color"), hex("#f2a05b"));
      RGB ink = darker(shell, 0.45);
      const double cx = W / 2, cy = H / 2, rx = W * 0.3, ry = H * 0.31;
      // Clamped because the sizes and angles below are worked out straight from t and are meant
      // for 0 to 1.
      const double t = std::clamp(e.num("open", 0), 0.0, 1.0);
      const int teeth = 6;
      // Adds its points to the current path, so it can close the outline of a half or stand alone
      // as a line, depending on what came before.
      auto zigzag = [&](bool down) {
        // Down the middle of the egg from its top to its bottom, or back up.
        for (int i = 0; i <= teeth; ++i) {
          int j = down ? i : teeth - i;
          double y = cy - ry + 2 * ry * j / teeth;
          double x = cx + ((j % 2) ? rx * 0.16 : -rx * 0.16);
          // Both ends lie on the middle line, where they meet the outline of the shell exactly.
          if (j == 0 || j == teeth) x = cx;
          cairo_line_to(cr, x, y);
        }
      };
      if (t <= 0) {
        // The crack the halves will part along, not yet reaching the ends.
        cairo_new_path(cr);
        for (int j = 1; j < teeth; ++j)
          cairo_line_to(cr, cx + ((j % 2) ? rx * 0.16 : -rx * 0.16), cy - ry + 2 * ry * j / teeth);
        set(cr, ink);
        cairo_set_line_width(cr, W * 0.025);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
      } else {
        // The white and the yolk, falling and spreading.
        double fy = cy + t * H * 0.3;
        // At t = 1 the white has sunk by 0.3 H, spread from 0.7 to 1.05 rx and flattened from 0.55
        // to 0.35 ry. The yolk falls with it but keeps its size.
        ellipse(cr, cx, fy, rx * (0.7 + 0.35 * t), ry * (0.55 - 0.2 * t));
        fill_stroke(cr, hex("#fffdf6"), hex("#d7ccc8"), W * 0.012);
        ellipse(cr, cx, fy - ry * 0.05, rx * 0.4, ry * 0.24);
        fill_stroke(cr, hex("#ffb300"), hex("#f57f17"), W * 0.012);
        ellipse(cr, cx - rx * 0.12, fy - ry * 0.13, rx * 0.1, ry * 0.06);
        set(cr, {1, 1, 1, 0.8});
        cairo_fill(cr);
        for (int side : {-1, 1}) {
          cairo_save(cr);
          // Each half turns about the top of the egg, its open side tipping down and outwards.
          cairo_translate(cr, cx + side * t * W * 0.03, cy - ry - t * H * 0.04);
          // The right half turns counter-clockwise and the left one clockwise, up to 0.3 radians,
          // so both lower ends swing outwards. The moves before and after make the top of the egg
          // the pivot.
          cairo_rotate(cr, -side * t * 0.3);
          cairo_translate(cr, -cx, -(cy - ry));
          cairo_new_path(cr);
          cairo_move_to(cr, cx, cy - ry);
          for (int i = 1; i <= 24; ++i) {
            double a = M_PI * i / 24;  // from the top round one side to the bottom
            // The last factor goes from 0.9 near the top to 1.1 near the bottom, which makes the
            // shell narrower above than below, like an egg.
            cairo_line_to(cr, cx + side * rx * std::sin(a) * (1 - 0.1 * std::cos(a)), cy - ry * std::cos(a));
          }
          // The side curve ended at the bottom, so the crack is followed upwards from there to the
          // starting point at the top.
          zigzag(false);
          cairo_close_path(cr);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
          fill_stroke(cr, shell, ink, W * 0.018);
          // The inside of the shell shows along the broken edge.
          cairo_new_path(cr);
          // The same broken edge as an open line, drawn over the half in its turned position, so
          // it follows the shell.
          zigzag(true);
          set(cr, hex("#fff3e0"));
          cairo_set_line_width(cr, W * 0.03);
          cairo_stroke(cr);
          cairo_restore(cr);
        }
      }
    } else if (value == "hand") {
      RGB skin = hex(e.get("skin"), hex("#ffd3b0"));
      RGB sleeve = hex(e.get("sleeve"), skin);
      // top= and bottom= are shares of the width, where the arm enters and where the hand hangs;
      // with different values the arm slants.
      double tx = W * e.num("top", 0.5), cx = W * e.num("bottom", 0.5);
      thick_line(cr, tx, W * 0.12, cx, H - W * 0.45, W * 0.42, sleeve);
      ellipse(cr, cx, H - W * 0.38, W * 0.3, W * 0.3);
      fill_stroke(cr, skin, darker(skin, 0.25), W * 0.03);
      // The thumb goes on the right for side=left and on the left otherwise. It is painted over
      // the palm and slightly higher.
      ellipse(cr, cx + (e.get("side") == "left" ? W * 0.24 : -W * 0.24), H - W * 0.48, W * 0.1, W * 0.16);
      fill_stroke(cr, skin, darker(skin, 0.25), W * 0.03);
    }
  }
}

// Puts our chunks (the size a picture is laid out at, where its pixels lie in the whole) right
// after the PNG header.
std::string add_chunks(const std::string& path, const std::string& chunks) {
  std::string png;
  {
    // Read in a block of its own, so the input is closed before the same path is opened for
    // writing.
    std::ifstream in(path, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // 8 bytes of signature and 25 of IHDR: length 4, type 4, data 13 and CRC 4. The type at byte 12
  // is checked first, so a file of another kind is not changed.
  const std::size_t header_end = 33;  // signature and IHDR
  if (png.size() <= header_end || png.compare(12, 4, "IHDR") != 0) return "cannot read back " + path;
  png.insert(header_end, chunks);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return out ? "" : "cannot write " + path;
}

// The part of a drawn picture that is not fully clear, with one clear pixel round it (as far as
// the picture goes), when storing only that saves a good deal: a tenth of the picture and
// 128 x 128 pixels. The game puts the part back in its place when it reads the file.
std::optional<eng::PngPart> part_worth_storing(cairo_surface_t* surface) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  // Rows are stepped by the stride, which cairo chooses and which may exceed the width times four.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // ARGB32 pixels are native 32-bit words with alpha in the top byte, so the shift finds it in
      // either byte order. Zero means fully clear.
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      // Rows are visited from the top down, so the latest one with something in it is the lowest
      // and no comparison is needed.
      y1 = y;
    }
  }
  if (x1 < 0) return std::nullopt;  // all clear: kept whole, as the art says
  eng::PngPart part;
  part.whole_w = w;
  part.whole_h = h;
  part.x = std::max(0, x0 - 1);
  part.y = std::max(0, y0 - 1);
  // The clear border is dropped where the drawing touches the picture's edge. With w = 100 and
  // pixels from 0 to 9, x is 0 and the width min(99, 10) - 0 + 1 = 11: ten pixels and one clear
  // one on the right.
  part.w = std::min(w - 1, x1 + 1) - part.x + 1;
  part.h = std::min(h - 1, y1 + 1) - part.y + 1;
  const std::int64_t all = static_cast<std::int64_t>(w) * h,
                     shows = static_cast<std::int64_t>(part.w) * part.h;
  if (!eng::part_worth_keeping(all, shows)) return std::nullopt;
  return part;
}

}  // namespace

std::string make_picture(const Entry& e, const std::string& out_path) {
  // Recipes draw in the scene's area; a bleed margin lies around it.
  const Bleed b = bleed_of(e);
  // The entry's size includes the margin on both sides. A width of 840 with a bleed of 100 leaves
  // W = 640, the size that recipes count in.
  const double W = e.width - 2 * b.x, H = e.height - 2 * b.y;
  if (W <= 0 || H <= 0) return "bleed=" + e.get("bleed") + " leaves no picture";
  // pixels=WxH: fewer pixels than the size it is laid out at (a picture never shown near its
  // full size), drawn the same, only coarser.
  int pw = e.width, ph = e.height;
  // sscanf writes straight into pw and ph, and any value that fails a check ends the call here, so
  // past this point they are either the full size or a smaller valid one.
  if (e.has("pixels") && (std::sscanf(e.get("pixels").c_str(), "%dx%d", &pw, &ph) != 2 || pw <= 0 ||
                          ph <= 0 || pw > e.width || ph > e.height))
    return "pixels=" + e.get("pixels") + " is not a size within " + std::to_string(e.width) + "x" +
           std::to_string(e.height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  // Set before the margin's shift, so bleed, recipe positions and line widths all stay in layout
  // units whatever the number of pixels.
  if (pw != e.width || ph != e.height)
    cairo_scale(cr, static_cast<double>(pw) / e.width, static_cast<double>(ph) / e.height);
  cairo_translate(cr, b.x, b.y);
  // The params draw into a group, so mirroring, turning, silhouette and alpha below act on the
  // finished picture as one. Fading shape by shape would let covered parts show through.
  cairo_push_group(cr);
  for (const auto& [k, v] : e.params) apply(cr, e, k, v, W, H);
  cairo_pattern_t* content = cairo_pop_group(cr);

  cairo_save(cr);
  if (e.get("flipx") == "1") {
    // Sends x to W - x, a mirror about the middle of the scene. The margin is the same on both
    // sides, so it stays covered.
    cairo_translate(cr, W, 0);
    cairo_scale(cr, -1, 1);
  }
  if (e.has("turn")) {
    // Turns about the middle of the scene. As the later transform acts first, a picture with both
    // keys is turned and then mirrored.
    cairo_translate(cr, W / 2, H / 2);
    cairo_rotate(cr, e.num("turn", 0) * M_PI / 180);
    cairo_translate(cr, -W / 2, -H / 2);
  }
  cairo_set_source(cr, content);
  if (e.has("silhouette")) {
    // Keep only the outline of the drawing, filled with one colour (food shadows).
    set(cr, hex(e.get("silhouette")));
    // Uses just the alpha of the content, so colours vanish while soft edges and holes remain. The
    // alpha= key has no effect on this branch.
    cairo_mask(cr, content);
  } else {
    cairo_paint_with_alpha(cr, e.num("alpha", 1.0));
  }
  cairo_restore(cr);
  cairo_pattern_destroy(content);

  cairo_destroy(cr);
  // The pixels are about to be read directly, so pending drawing has to be written to memory
  // first.
  cairo_surface_flush(surface);
  const auto part = part_worth_storing(surface);
  cairo_surface_t* stored = surface;
  if (part) {
    // The same pixels, seen through a window on them.
    stored = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(surface) +
            static_cast<std::ptrdiff_t>(part->y) * cairo_image_surface_get_stride(surface) + part->x * 4,
        CAIRO_FORMAT_ARGB32, part->w, part->h, cairo_image_surface_get_stride(surface));
  }
  cairo_status_t st = cairo_surface_write_to_png(stored, out_path.c_str());
  // The window borrows the pixels of surface and owns none, so it goes first. When nothing was cut
  // both names stand for one surface, which must be destroyed once.
  if (stored != surface) cairo_surface_destroy(stored);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) return "cannot write " + out_path + ": " + cairo_status_to_string(st);
  std::string chunks;
  // Added after cairo has written the file. The layout size is noted only when the pixels are
  // fewer; with neither chunk needed, the file stays as it was written.
  if (pw != e.width || ph != e.height) chunks += eng::png_layout_chunk(e.width, e.height);
  if (part) chunks += eng::png_part_chunk(*part);
  return chunks.empty() ? "" : add_chunks(out_path, chunks);
}

// Lays the pictures out in a grid with their names and sizes, a new page after each per_page
// files, and returns the number of pages. No files give 0 and nothing is written. per_page has to
// be above zero, since the loop steps by it.
int write_contact_sheet(const std::vector<std::string>& files, const std::string& path, int per_page) {
  const int cols = 8, cell = 190, label = 30;
  int pages = 0;
  for (size_t start = 0; start < files.size(); start += per_page) {
    size_t count = std::min<size_t>(per_page, files.size() - start);
    // Rounds up: 17 pictures in 8 columns need (17 + 7) / 8 = 3 rows.
    int rows = static_cast<int>((count + cols - 1) / cols);
    int w = cols * cell, h = rows * (cell + label);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    for (size_t i = 0; i < count; ++i) {
      int cx = static_cast<int>(i % cols) * cell, cy = static_cast<int>(i / cols) * (cell + label);
      // Checks show where a picture is transparent.
      for (int yy = 0; yy < cell; yy += 10)
        for (int xx = 0; xx < cell; xx += 10)
          if (((xx + yy) / 10) % 2) cairo_rectangle(cr, cx + xx, cy + yy, 10, 10);
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_fill(cr);
      cairo_surface_t* pic = cairo_image_surface_create_from_png(files[start + i].c_str());
      // cairo answers an unreadable file with an error surface, not a null pointer, so the status
      // is what to check. The cell then shows the checks and the name alone, and the surface can
      // still be destroyed as usual.
      if (cairo_surface_status(pic) == CAIRO_STATUS_SUCCESS) {
        double pw = cairo_image_surface_get_width(pic), ph = cairo_image_surface_get_height(pic);
        // Leaves 4 pixels free on each side, 182 of 190, and keeps the picture's proportions.
        // Small pictures are enlarged as well.
        double s = std::min((cell - 8) / pw, (cell - 8) / ph);
        cairo_save(cr);
        cairo_translate(cr, cx + (cell - pw * s) / 2, cy + (cell - ph * s) / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      cairo_surface_destroy(pic);
      std::string name = files[start + i];
      // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole name is
      // kept.
      name = name.substr(name.find_last_of('/') + 1);
      // Stays empty for a file that cannot be read, and text_in_box then draws nothing. For a
      // picture stored coarser or cut to its visible part, this is the stored size, not the one it
      // is laid out at.
      char size[32] = "";
      cairo_surface_t* again = cairo_image_surface_create_from_png(files[start + i].c_str());
      if (cairo_surface_status(again) == CAIRO_STATUS_SUCCESS)
        std::snprintf(size, sizeof size, "%dx%d", cairo_image_surface_get_width(again),
                      cairo_image_surface_get_height(again));
      cairo_surface_destroy(again);
      RGB ink{0.1, 0.1, 0.1, 1};
      text_in_box(cr, name, "Open Sans", cx + 2, cy + cell, cell - 4, label * 0.55, ink, nullptr);
      text_in_box(cr, size, "Open Sans", cx + 2, cy + cell + label * 0.55, cell - 4, label * 0.42, ink,
                  nullptr);
    }
    cairo_destroy(cr);
    std::string out = path;
    // The first page keeps the given path; the second page of sheet.png is sheet-2.png. A path
    // without .png is kept whole in front of the number.
    if (pages > 0) {
      size_t dot = out.rfind(".png");
      out = (dot == std::string::npos ? out : out.substr(0, dot)) + "-" + std::to_string(pages + 1) + ".png";
    }
    cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    ++pages;
  }
  return pages;
}

}  // namespace assetgen
