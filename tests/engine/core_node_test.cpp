// The node tree: draw order, visibility, geometry, sprites and removal during a step.
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "tests/engine/test_engine.h"
#include "tests/engine/ui_test_log.h"

namespace eng {
namespace {

using test::PictureTest;

// Runs the node tree in two ways: bare Nodes and Scenes whose geometry is asked for directly, and
// layers of a test engine, where render() fills a draw list that the tests read back. The helper
// here flattens that list to one texture name per quad, so draw order can be compared as a plain
// list of names. Throughout, add() takes ownership and hands back a raw pointer, which is good
// only while the node stays alive. Removal and moving are followed through steps of the engine,
// since timers, listeners and destruction depend on them.
std::vector<std::string> drawn_textures(const DrawList& list) {
  // A command may hold several quads of one texture. A quad is six vertices, so a count of 12
  // yields the name twice.
  std::vector<std::string> out;
  for (const DrawCmd& c : list.cmds)
    if (c.kind == DrawCmd::Kind::Triangles)
      for (std::uint32_t i = 0; i < c.count; i += 6) out.push_back(c.texture);
  return out;
}

// A picture whose header claims more than 4096 x 4096 pixels is never decoded: one log line, and
// the placeholder in its place. Within the budget the header's size is used.
TEST_F(PictureTest, PicturesOverThePixelBudgetShowThePlaceholderWithOneLogLine) {
  struct Case {
    const char* name;
    int w, h;
    bool refused;
  };
  // The budget is an area, not a side length: 16777216 x 1 is exactly 4096 * 4096 pixels and still
  // passes, while 4097 x 4096 is one column too many. The widest case multiplies to 4294967294,
  // which does not fit a signed 32-bit int, so the product has to be formed in a wider type to be
  // refused.
  const Case cases[] = {
      {"Square_Edge.png", 4096, 4096, false}, {"Thin_Edge.png", 16777216, 1, false},
      {"One_Over.png", 4097, 4096, true},     {"Tiny_File_Huge_Claim.png", 60000, 60000, true},
      {"Widest.png", 2147483647, 2, true},
  };
  test::LogRecorder log;
  Layer* layer = t.run_layer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picture(c.name, c.w, c.h);
    // Counted before the first sprite is made, so both sprites of this picture together may add
    // one line if it is refused and none if it is accepted.
    const std::size_t before = log.lines.size();
    Sprite* s = layer->add(Sprite::make(c.name));
    layer->add(Sprite::make(c.name));  // a second sprite of it says nothing more
    EXPECT_EQ(s->picture_missing(), c.refused);
    if (c.refused) {
      EXPECT_EQ(s->content_size(), Sprite::kPlaceholderSize);
      // Fatal on purpose: back() below needs at least one line to exist.
      ASSERT_EQ(log.lines.size(), before + 1);
      // The line has to name the claimed size as well as the limit, so that whoever reads the log
      // can tell which picture to shrink and by how much.
      EXPECT_NE(log.lines.back().find(std::to_string(c.w) + "x" + std::to_string(c.h)), std::string::npos)
          << log.lines.back();
      EXPECT_NE(log.lines.back().find("4096x4096"), std::string::npos) << log.lines.back();
    } else {
      // Exact comparison works even for the widest accepted side, because 16777216 is 2 to the
      // 24th and a float holds it without rounding.
      EXPECT_EQ(s->content_size(), (Size{static_cast<float>(c.w), static_cast<float>(c.h)}));
      EXPECT_EQ(log.lines.size(), before);
    }
  }
}

// Siblings are sorted by z, then by arrival, and each node is drawn together with its subtree:
// children below zero first, then the node itself, then the rest.
TEST_F(PictureTest, DrawOrderFollowsZThenArrivalAndNegativeZGoesBehindTheParent) {
  for (const char* n : {"head.png", "white.png", "pupil.png", "a.png", "b.png", "c.png"}) picture(n, 10, 10);
  Layer* layer = t.run_layer();
  Sprite* head = layer->add(Sprite::make("head.png"), 0);
  head->add(Sprite::make("pupil.png"), 0);
  head->add(Sprite::make("white.png"), -1);  // eye whites seen through holes in the head
  Sprite* a = layer->add(Sprite::make("a.png"), 1);
  layer->add(Sprite::make("b.png"), 1);
  layer->add(Sprite::make("c.png"), 1);
  t.engine().render();
  EXPECT_EQ(drawn_textures(t.engine().last_draw_list()),
            (std::vector<std::string>{"white.png", "head.png", "pupil.png", "a.png", "b.png", "c.png"}));
  // Setting z at run time puts the node last among equals, even to the value it had.
  a->set_z(1);
  t.engine().render();
  EXPECT_EQ(drawn_textures(t.engine().last_draw_list()),
            (std::vector<std::string>{"white.png", "head.png", "pupil.png", "b.png", "c.png", "a.png"}));
  // z is compared among siblings only, so raising the head carries the whites and the pupil along.
  // The whites keep their -1 inside the head and still come after a.png, whose z is 1.
  head->set_z(2);
  t.engine().render();
  EXPECT_EQ(drawn_textures(t.engine().last_draw_list()),
            (std::vector<std::string>{"b.png", "c.png", "a.png", "white.png", "head.png", "pupil.png"}));
  // The child list itself is kept in draw order: the head was added first and is now last.
  EXPECT_EQ(layer->children().back(), head);
}

TEST_F(PictureTest, VisibilityCascadesButOpacityAndColourDoNot) {
  picture("body.png", 10, 10);
  picture("arm.png", 10, 10);
  Layer* layer = t.run_layer();
  Sprite* body = layer->add(Sprite::make("body.png"));
  Sprite* arm = body->add(Sprite::make("arm.png"));
  body->set_opacity(100);
  body->set_color({10, 20, 30});
  t.engine().render();
  const DrawList& list = t.engine().last_draw_list();
  // Two quads of six vertices each: 0 to 5 belong to the body, 6 to 11 to its arm. Fatal, because
  // the indices below rely on it.
  ASSERT_EQ(list.vertices.size(), 12u);
  EXPECT_EQ(list.vertices[0].a, 100);
  EXPECT_EQ(list.vertices[0].r, 10);
  // The arm keeps its own full opacity and white colour although its parent is at 100 and tinted.
  EXPECT_EQ(list.vertices[6].a, 255);
  EXPECT_EQ(list.vertices[6].r, 255);

  body->set_visible(false);
  // visible() reports the node's own switch alone; visible_in_tree() also asks the ancestors, and
  // that is what keeps the arm from being drawn.
  EXPECT_TRUE(arm->visible());
  EXPECT_FALSE(arm->visible_in_tree());
  t.engine().render();
  EXPECT_EQ(t.engine().last_draw_list().quad_count(), 0u);
  // Hidden nodes keep their boxes: they serve as invisible hit areas.
  EXPECT_EQ(body->bounding_box().size, Size(10, 10));
}

// One row of the geometry table. The anchor is a fraction of the size and marks the point of the
// node that lands on position; scale and rotation pivot about it. Rotation is in degrees,
// clockwise. The expected box is its lower-left corner and size in the parent's space.
struct BoxCase {
  const char* what;
  Vec2 anchor;
  Vec2 position;
  Size size;
  float sx, sy, rotation;
  Rect expected;
};

TEST(NodeGeometry, BoundingBoxesOfRotatedMirroredAndScaledNodes) {
  // For the scaled row, 40 x 20 becomes 80 x 10, and half of that taken off (100, 200) gives the
  // corner (60, 195). Mirrored about its corner, the node reaches from x 100 back to 60, so the
  // box starts at 60 and its width stays positive. A quarter turn about the corner sends (40, 0)
  // to (0, -40) and (0, 20) to (20, 0), hence the box from (0, -40) to (20, 0).
  const BoxCase cases[] = {
      {"centred anchor", {0.5f, 0.5f}, {100, 200}, {40, 20}, 1, 1, 0, {80, 190, 40, 20}},
      {"corner anchor", {0, 0}, {100, 200}, {40, 20}, 1, 1, 0, {100, 200, 40, 20}},
      {"scaled", {0.5f, 0.5f}, {100, 200}, {40, 20}, 2, 0.5f, 0, {60, 195, 80, 10}},
      {"mirrored about centre", {0.5f, 0.5f}, {100, 200}, {40, 20}, -1, 1, 0, {80, 190, 40, 20}},
      {"mirrored about corner", {0, 0}, {100, 200}, {40, 20}, -1, 1, 0, {60, 200, 40, 20}},
      {"mirrored upside down", {0, 0}, {100, 200}, {40, 20}, 1, -2, 0, {100, 160, 40, 40}},
      {"quarter turn clockwise", {0.5f, 0.5f}, {100, 200}, {40, 20}, 1, 1, 90, {90, 180, 20, 40}},
      {"quarter turn about corner", {0, 0}, {0, 0}, {40, 20}, 1, 1, 90, {0, -40, 20, 40}},
      {"eighth turn",
       {0.5f, 0.5f},
       {0, 0},
       {10, 10},
       1,
       1,
       45,
       {-7.0710678f, -7.0710678f, 14.142136f, 14.142136f}},
      {"scale 0 is a point", {0.5f, 0.5f}, {100, 200}, {40, 20}, 0, 0, 30, {100, 200, 0, 0}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh node without a parent for each row, so no setting carries over.
    Node n;
    n.set_anchor(c.anchor);
    n.set_position(c.position);
    n.set_content_size(c.size);
    n.set_scale(c.sx, c.sy);
    n.set_rotation(c.rotation);
    const Rect b = n.bounding_box();
    // Rotated corners come from floating-point sines and cosines, so the sides are compared with a
    // tolerance.
    EXPECT_NEAR(b.min_x(), c.expected.min_x(), 1e-3f);
    EXPECT_NEAR(b.min_y(), c.expected.min_y(), 1e-3f);
    EXPECT_NEAR(b.size.w, c.expected.size.w, 1e-3f);
    EXPECT_NEAR(b.size.h, c.expected.size.h, 1e-3f);
  }
}

TEST(NodeGeometry, RotationIsClockwiseAndBoxEdgesCount) {
  Node n;
  // A plain Node pivots about its lower-left corner. With a centred anchor the far end would land
  // at (0, -5), not at (0, -10).
  n.set_content_size({10, 0});
  n.set_rotation(90);
  const Vec2 tip = n.to_world(Vec2{10, 0});
  EXPECT_NEAR(tip.x, 0.0f, 1e-4f);
  EXPECT_NEAR(tip.y, -10.0f, 1e-4f);  // y is up, so clockwise takes +x to -y
  const Rect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains({10, 10}));
  // The two boxes share nothing but the point (10, 10), and that is enough to intersect.
  EXPECT_TRUE(r.intersects(Rect{10, 10, 5, 5}));
  EXPECT_FALSE(r.contains({10.01f, 5}));
}

TEST(NodeGeometry, WorldAndNodeSpaceThroughScaledLayers) {
  Scene scene;
  auto* outer = scene.add(Layer::make());
  outer->set_scale(0.5f, 0.8f);  // about the centre (320, 568)
  auto* inner = outer->add(Layer::make());
  inner->set_scale(2.0f);
  inner->set_position(10, -20);
  auto* item = inner->add(std::make_unique<Node>());
  item->set_content_size({100, 50});
  item->set_anchor({0.5f, 0.5f});
  item->set_position(320, 568);

  // The item sits at the centre of the inner layer, which is shifted by (10, -20) in the outer one.
  const Vec2 centre = item->to_world(Vec2{50, 25});
  // The item sits on the inner layer's pivot, so the inner scale of 2 does not move it. The shift
  // of (10, -20) is shrunk by the outer layer to (5, -16), which gives (325, 552).
  EXPECT_NEAR(centre.x, 320 + 10 * 0.5f, 1e-3f);
  EXPECT_NEAR(centre.y, 568 - 20 * 0.8f, 1e-3f);
  // Lower-left of the content box is the node-space origin; the box is scaled by 0.5*2 and 0.8*2.
  const Rect wb = item->world_box();
  EXPECT_NEAR(wb.size.w, 100.0f, 1e-3f);
  EXPECT_NEAR(wb.size.h, 80.0f, 1e-3f);
  // The last point lies outside the content box: conversion must not clamp to it.
  for (Vec2 p : {Vec2{0, 0}, Vec2{100, 50}, Vec2{-30, 70}}) {
    const Vec2 back = item->to_node(item->to_world(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  // Scaling an ancestor to 0 makes the node unreachable: no point converts into its box.
  inner->set_scale(0.0f);
  // Before the scale went to 0 this same point converted to (50, 25), the middle of the box.
  const Vec2 p = item->to_node(centre);
  EXPECT_FALSE((Rect{0, 0, 100, 50}.contains(p)));
  // Flattening a single axis is enough to leave the transform without an inverse, so this case has
  // to be unreachable too.
  inner->set_scale(0.0f, 1.0f);
  EXPECT_FALSE((Rect{0, 0, 100, 50}.contains(item->to_node(centre))));
}

TEST(NodeGeometry, AffineInverseUndoesAndSingularIsFlagged) {
  // The determinant is 0.5 * 2.0 - (-0.3 * 1.2) = 1.36, well away from zero, so an inverse exists.
  Affine m{0.5f, -0.3f, 1.2f, 2.0f, 7.0f, -3.0f};
  bool ok = false;
  const Affine inv = m.inverse(&ok);
  ASSERT_TRUE(ok);
  const Affine id = m * inv;
  EXPECT_NEAR(id.a, 1, 1e-5f);
  EXPECT_NEAR(id.b, 0, 1e-5f);
  EXPECT_NEAR(id.c, 0, 1e-5f);
  EXPECT_NEAR(id.d, 1, 1e-5f);
  EXPECT_NEAR(id.tx, 0, 1e-5f);
  EXPECT_NEAR(id.ty, 0, 1e-5f);
  // Here the determinant is 0. The flag still holds true from the first call, so the check below
  // also shows that inverse() writes it on failure.
  Affine flat{0, 0, 0, 1, 5, 5};
  flat.inverse(&ok);
  EXPECT_FALSE(ok);
}

TEST_F(PictureTest, LayersArePlacedByCornerAndScaledAboutTheCentre) {
  Layer* layer = t.run_layer();
  layer->set_scale(0.5f);
  // The 640 x 1136 layer shrinks towards (320, 568): half the width leaves 160 on either side,
  // half the height 284 above and below.
  EXPECT_EQ(layer->bounding_box(), (Rect{160, 284, 320, 568}));
  layer->set_position(100, 0);
  layer->set_scale(1.0f);
  EXPECT_EQ(layer->bounding_box(), (Rect{100, 0, 640, 1136}));
  // Half a turn about the centre maps the box onto itself. About the corner it would have ended up
  // at (-540, -1136).
  layer->set_rotation(180);
  const Rect b = layer->bounding_box();
  EXPECT_NEAR(b.min_x(), 100.0f, 1e-3f);
  EXPECT_NEAR(b.min_y(), 0.0f, 1e-3f);
}

TEST_F(PictureTest, SpritesTakeThePictureSizeAndFollowANewPicture) {
  picture("cursor_soap.png", 120, 80);
  picture("cursor_towel.png", 200, 150);
  Layer* layer = t.run_layer();
  Sprite* s = layer->add(Sprite::make("cursor_soap.png"));
  EXPECT_EQ(s->content_size(), Size(120, 80));
  EXPECT_EQ(s->anchor(), Vec2(0.5f, 0.5f));
  s->set_position(300, 300);
  // Only the size follows the new picture; position and the centred anchor stay. The box therefore
  // starts at 300 - 100 = 200 and 300 - 75 = 225.
  s->set_picture("cursor_towel.png");
  EXPECT_EQ(s->content_size(), Size(200, 150));
  EXPECT_EQ(s->bounding_box(), (Rect{200, 225, 200, 150}));
  s->set_picture("");
  EXPECT_EQ(s->content_size(), Size(0, 0));

  Sprite* empty = layer->add(Sprite::make_empty());
  EXPECT_FALSE(empty->has_picture());
  t.engine().render();
  EXPECT_EQ(t.engine().last_draw_list().quad_count(), 0u);
}

TEST_F(PictureTest, FlipMirrorsThePictureOnly) {
  picture("bus.png", 100, 40);
  Layer* layer = t.run_layer();
  Sprite* s = layer->add(Sprite::make("bus.png"));
  s->set_position(200, 200);
  // The child is off the centre, so it would move if the flip were done as a scale of -1.
  s->add(std::make_unique<Node>())->set_position(10, 10);
  const Rect box = s->bounding_box();
  const Vec2 child = s->children()[0]->to_world(Vec2{});
  t.engine().render();
  // Held as a copy, so the second render cannot change the vertex it is compared with.
  const DrawVertex plain = t.engine().last_draw_list().vertices[0];
  s->set_flip_x(true);
  t.engine().render();
  const DrawVertex flipped = t.engine().last_draw_list().vertices[0];
  EXPECT_EQ(s->bounding_box(), box);
  EXPECT_EQ(s->children()[0]->to_world(Vec2{}), child);
  EXPECT_EQ(flipped.x, plain.x);
  EXPECT_EQ(flipped.v, plain.v);
  // Only the horizontal texture coordinate is mirrored; the corner stays where it was.
  EXPECT_EQ(flipped.u, 1.0f - plain.u);
}

TEST_F(PictureTest, MissingPictureIsAVisiblePlaceholderLoggedOnce) {
  std::vector<std::string> lines;
  const int sink = add_log_sink([&](const std::string&, const std::string& text) { lines.push_back(text); });
  set_log_to_stderr(false);
  Layer* layer = t.run_layer();
  Sprite* a = layer->add(Sprite::make("No_Such_Picture.png"));
  layer->add(Sprite::make("No_Such_Picture.png"));
  // Undone before the first fatal check: a failed ASSERT leaves the test at once, and the sink
  // would go on writing to a vector that no longer exists.
  remove_log_sink(sink);
  set_log_to_stderr(true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("No_Such_Picture.png"), std::string::npos);
  EXPECT_TRUE(a->picture_missing());
  EXPECT_EQ(a->content_size(), Sprite::kPlaceholderSize);
  t.engine().render();
  const DrawList& list = t.engine().last_draw_list();
  ASSERT_GT(list.quad_count(), 0u);
  bool magenta = false;
  // The placeholder is recognised by its vertex colour, so one full magenta vertex anywhere in the
  // list is enough.
  for (const DrawVertex& v : list.vertices) magenta |= (v.r == 255 && v.g == 0 && v.b == 255);
  EXPECT_TRUE(magenta);
  for (const DrawCmd& c : list.cmds) EXPECT_EQ(c.texture, "");
}

TEST(NodeTree, ChildrenByTagAndNameAndDefaults) {
  Node root;
  EXPECT_EQ(root.tag(), -1);
  EXPECT_EQ(root.name(), "");
  Node* first = root.add(std::make_unique<Node>());
  first->set_tag(7);
  first->set_name("OPEN");
  Node* second = root.add(std::make_unique<Node>());
  // Tags need not be unique; the lookup returns the earlier child, and nullptr when there is no
  // match.
  second->set_tag(7);
  EXPECT_EQ(root.child_by_tag(7), first);
  EXPECT_EQ(root.child_by_name("OPEN"), first);
  EXPECT_EQ(root.child_by_tag(3), nullptr);
  EXPECT_EQ(root.child_by_name("CLOSE"), nullptr);
  EXPECT_EQ(second->parent(), &root);
  // Having a parent is not the same as being attached: the root belongs to no scene, so neither
  // does anything below it.
  EXPECT_FALSE(second->attached());
  EXPECT_EQ(second->scene(), nullptr);
}

// A node that notes when it dies.
struct Noted : Node {
  // The log is borrowed and written to from the destructor, so it must outlive the node. The
  // test's engine outlives the test's local log, which means these nodes have to be gone before
  // the test body ends.
  explicit Noted(std::vector<std::string>* log, std::string n) : log_(log), n_(std::move(n)) {}
  ~Noted() override { log_->push_back(n_ + " destroyed"); }
  std::vector<std::string>* log_;
  std::string n_;
};

TEST_F(PictureTest, RemovedNodeStopsAtOnceAndDiesAtTheEndOfTheStep) {
  std::vector<std::string> log;
  Layer* layer = t.run_layer();
  // Taken once the layer exists, so that only the three nodes added below make a difference.
  const std::size_t base = Engine::live_nodes();
  Node* a = layer->add(std::make_unique<Noted>(&log, "a"));
  Node* b = layer->add(std::make_unique<Noted>(&log, "b"));
  b->add(std::make_unique<Noted>(&log, "b's child"));
  Weak<Node> weak_b(b);
  // Both fall due in the same step; a goes first and removes b (and itself), so b's never runs.
  a->schedule_once("first", 0.1f, [&] {
    log.push_back("a runs");
    // Removal ends b's timers and listeners at once but leaves the object alive, so pointers held
    // further up the call stack stay good until the step is over. The same holds for a, whose own
    // call-back is still running.
    b->remove_from_parent();
    a->remove_from_parent();
    log.push_back(std::string("b still alive: ") + (weak_b ? "yes" : "no"));
  });
  b->schedule_once("second", 0.1f, [&] { log.push_back("b runs"); });
  b->listen_keys([&](int) { log.push_back("b hears a key"); });
  EXPECT_EQ(Engine::live_nodes(), base + 3);
  t.seconds(0.1);
  // Nodes die in the order they were removed. b is noted before its child because the derived
  // destructor body runs before the base class lets go of the children.
  EXPECT_EQ(log, (std::vector<std::string>{"a runs", "b still alive: yes", "b destroyed",
                                           "b's child destroyed", "a destroyed"}));
  EXPECT_FALSE(weak_b);
  EXPECT_EQ(Engine::live_nodes(), base);
  // Neither b's unfired timer nor its key listener may outlive it.
  EXPECT_EQ(t.engine().scheduler().pending_count(), 0u);
  EXPECT_EQ(t.input().listener_count(), 0u);
}

TEST(NodeTree, DetachHandsOverOwnershipToMoveANode) {
  test::TestEngine t;
  Layer* layer = t.run_layer();
  Node* from = layer->add(std::make_unique<Node>());
  Node* to = layer->add(std::make_unique<Node>());
  Node* item = from->add(std::make_unique<Node>());
  bool ran = false;
  item->schedule_once("k", 0.0f, [&] { ran = true; });
  // detach() returns the owning pointer instead of marking the node for death. The object is the
  // same one, so the raw pointer stays good and the timer set under the old parent still fires.
  to->add_child(item->detach());
  EXPECT_EQ(item->parent(), to);
  EXPECT_TRUE(item->attached());
  t.step();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace eng
