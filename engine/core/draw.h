#pragma once
// Draw submission: the node tree is flattened each frame into a DrawList that a backend paints.
// Vertex positions are in design units (640 x 1136, origin bottom-left); texture coordinates are
// normalised with v = 0 at the top row of the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct DrawVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct TextStyle {
  std::string font;  // font file name
  float size = 24.0f;
  Color fill = kWhite;
  Color outline = kBlack;
  float outline_width = 0.0f;
  bool bold = false;
};

struct DrawCmd {
  enum class Kind {
    Triangles,  // vertices[first .. first+count) as triangles, textured by `texture` ("" = plain colour)
    Text,       // a label: `text` in `style`, mapped onto the quad vertices[first .. first+6)
    ClipPush,   // clip everything until ClipPop to `clip` (world/design units), intersected with the current
                // clip
    ClipPop,
    MaskBegin,    // what follows until MaskContent is the stencil
    MaskContent,  // what follows until MaskEnd shows where the stencil alpha exceeds `alpha_threshold`
    MaskEnd,
    Lines,  // vertices[first .. first+count) as pairs, `line_width` in design units
  };
  Kind kind = Kind::Triangles;
  std::string texture;  // picture file name, or "@canvas:N" for a render target
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool additive = false;
  Rect clip;
  float alpha_threshold = 0.0f;
  float line_width = 2.0f;
  std::string text;
  TextStyle style;
  // A plain black quad over the whole screen that darkens everything drawn before it (a fade
  // through black). A painter may instead draw what is beneath with its colours darkened by the
  // quad's alpha and leave the quad out: the same picture without blending the whole screen.
  bool veil = false;
};

class DrawList {
 public:
  std::vector<DrawVertex> vertices;
  std::vector<DrawCmd> cmds;

  void clear() {
    vertices.clear();
    cmds.clear();
  }
  // Two triangles from four corners given in the order bottom-left, bottom-right, top-right, top-left.
  void add_quad(const std::string& texture, const DrawVertex corners[4], bool additive = false);
  // A veil (see DrawCmd::veil) over `r` with the given alpha, in a command of its own.
  void add_veil(const Rect& r, std::uint8_t alpha);
  void add(DrawCmd cmd) { cmds.push_back(std::move(cmd)); }
  std::size_t quad_count() const;
};

}  // namespace eng
