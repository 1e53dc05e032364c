// Particle effects: reading and writing definition files, broken files, emission over time, and
// where particles are when the emitter moves.
#include <fstream>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/backend/backend.h"
#include "engine/core/draw.h"
#include "engine/ui/particles.h"
#include "tests/engine/test_engine.h"
#include "tests/engine/ui_test_log.h"

namespace eng {
namespace {

// Runs particle emitters inside a stepped test engine and checks them from three sides: the parsed
// configuration, the list of live particles, and the triangles in the last rendered frame. Most
// emission tests build their emitter from still(), add it to the shared layer, advance time with
// step() or seconds(), and then count or locate particles. particle_cmds() renders on demand, so
// drawing checks see the state at that moment. Expected counts rest on a step of 1/60 s. The last
// test needs no engine and checks the base64 and inflate helpers on their own.
class ParticlesTest : public test::PictureTest {
 protected:
  ParticlesTest() { layer = t.run_layer(); }

  // Particles that stand still where they are emitted, one per step, living 10 s.
  static ParticleConfig still(ParticlePositionType type) {
    ParticleConfig c;
    c.max_particles = 30;
    c.life = 10.0f;
    // At 60 a second and 60 steps a second one particle appears per step, so 6 are expected after
    // 0.1 s. Nothing dies for 10 s, so max_particles would be reached after about 0.5 s; tests
    // that count particles emit for less than that.
    c.emission_rate = 60.0f;
    c.start_size = 8.0f;
    c.position_type = type;
    return c;
  }

  // Renders a frame and returns its triangle commands whatever their texture, so a test that
  // expects exactly one must have nothing else drawing triangles. The pointers refer to the
  // backend's last frame; fetch them again after another render.
  std::vector<const DrawCmd*> particle_cmds() {
    t.engine().render();
    std::vector<const DrawCmd*> out;
    // Bound by reference on purpose: the address of a copy would dangle once the loop moves on.
    for (const DrawCmd& c : t.backend().last_frame().cmds)
      if (c.kind == DrawCmd::Kind::Triangles) out.push_back(&c);
    return out;
  }

  Layer* layer = nullptr;
};

TEST_F(ParticlesTest, DefinitionSurvivesAWriteAndReadBack) {
  // Each base value differs from its variance, so a reader or writer that mixes up the two is
  // caught.
  ParticleConfig c;
  c.max_particles = 123;
  c.duration = 2.5f;
  c.emitter = EmitterKind::Radial;
  c.position_type = ParticlePositionType::Grouped;
  c.emission_rate = 77.0f;
  c.life = 1.25f, c.life_var = 0.5f;
  c.angle = 45.0f, c.angle_var = 12.5f;
  c.start_size = 30.0f, c.start_size_var = 3.0f, c.end_size = 2.0f, c.end_size_var = 0.5f;
  c.start_color = {0.1f, 0.2f, 0.3f, 0.4f}, c.start_color_var = {0.05f, 0.06f, 0.07f, 0.08f};
  c.end_color = {0.9f, 0.8f, 0.7f, 0.6f}, c.end_color_var = {0.01f, 0.02f, 0.03f, 0.04f};
  c.source_position = {160, 240}, c.source_position_var = {11, 22};
  c.rotation_start = 10, c.rotation_start_var = 1, c.rotation_end = 350, c.rotation_end_var = 2;
  c.gravity = {5, -250};
  c.speed = 180, c.speed_var = 20;
  c.radial_accel = -30, c.radial_accel_var = 4, c.tangential_accel = 15, c.tangential_accel_var = 6;
  c.max_radius = 90, c.max_radius_var = 9, c.min_radius = 4, c.min_radius_var = 1;
  c.rotate_per_second = 120, c.rotate_per_second_var = 30;
  c.blend_src = 1, c.blend_dst = 1;
  c.texture_file = "Star & <Spark>.png";  // needs escaping in XML
  // Only compared as text after the round trip; it does not have to decode to a picture here.
  c.texture_data = "AAAA";

  std::string error;
  const std::optional<ParticleConfig> back = parse_particle_config(write_particle_config(c), &error);
  // Has to be an ASSERT, since the lines below dereference the optional.
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->max_particles, c.max_particles);
  EXPECT_EQ(back->emitter, c.emitter);
  EXPECT_EQ(back->position_type, c.position_type);
  EXPECT_EQ(back->blend_src, c.blend_src);
  EXPECT_EQ(back->blend_dst, c.blend_dst);
  EXPECT_EQ(back->texture_file, c.texture_file);
  EXPECT_EQ(back->texture_data, c.texture_data);
  EXPECT_EQ(back->start_color, c.start_color);
  EXPECT_EQ(back->start_color_var, c.start_color_var);
  EXPECT_EQ(back->end_color, c.end_color);
  EXPECT_EQ(back->end_color_var, c.end_color_var);
  EXPECT_EQ(back->source_position, c.source_position);
  EXPECT_EQ(back->source_position_var, c.source_position_var);
  EXPECT_EQ(back->gravity, c.gravity);
  // Pointers to members let one loop compare all these fields. A new float field has to be added
  // here by hand, or the round trip will not cover it.
  float ParticleConfig::*const floats[] = {
      &ParticleConfig::duration,
      &ParticleConfig::emission_rate,
      &ParticleConfig::life,
      &ParticleConfig::life_var,
      &ParticleConfig::angle,
      &ParticleConfig::angle_var,
      &ParticleConfig::start_size,
      &ParticleConfig::start_size_var,
      &ParticleConfig::end_size,
      &ParticleConfig::end_size_var,
      &ParticleConfig::rotation_start,
      &ParticleConfig::rotation_start_var,
      &ParticleConfig::rotation_end,
      &ParticleConfig::rotation_end_var,
      &ParticleConfig::speed,
      &ParticleConfig::speed_var,
      &ParticleConfig::radial_accel,
      &ParticleConfig::radial_accel_var,
      &ParticleConfig::tangential_accel,
      &ParticleConfig::tangential_accel_var,
      &ParticleConfig::max_radius,
      &ParticleConfig::max_radius_var,
      &ParticleConfig::min_radius,
      &ParticleConfig::min_radius_var,
      &ParticleConfig::rotate_per_second,
      &ParticleConfig::rotate_per_second_var,
  };
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    // The message gives the position in the table counted from 0, so "float field 4" is angle.
    EXPECT_EQ((*back).*floats[i], c.*floats[i]) << "float field " << i;
  }
}

TEST_F(ParticlesTest, EditorFilesAreReadWithTheirTextures) {
  // Written as the editors write them: counts as <real>, the texture next to the file.
  auto burst = ParticleSystem::make("particles/burst_gravity.plist");
  ASSERT_TRUE(burst->loaded());
  const ParticleConfig& g = burst->config();
  EXPECT_EQ(g.max_particles, 40);
  EXPECT_EQ(g.emitter, EmitterKind::Gravity);
  EXPECT_FLOAT_EQ(g.duration, 0.5f);
  EXPECT_FLOAT_EQ(g.life, 1.2f);
  EXPECT_FLOAT_EQ(g.life_var, 0.3f);
  EXPECT_FLOAT_EQ(g.angle, 90.0f);
  EXPECT_FLOAT_EQ(g.speed, 220.0f);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(g.gravity, (Vec2{0, -300}));
  EXPECT_FLOAT_EQ(g.tangential_accel, -15.0f);
  EXPECT_EQ(g.source_position_var, (Vec2{6, 2}));
  EXPECT_EQ(g.start_color, (ColorF{1.0f, 0.8f, 0.1f, 1.0f}));
  EXPECT_EQ(g.end_color, (ColorF{1.0f, 0.4f, 0.2f, 0.0f}));
  EXPECT_FLOAT_EQ(g.start_size, 24.0f);
  EXPECT_FLOAT_EQ(g.end_size, 4.0f);
  EXPECT_FLOAT_EQ(g.rotation_end, 180.0f);
  EXPECT_TRUE(g.additive());
  // The path includes the directory of the plist, not just the picture's bare name.
  EXPECT_EQ(burst->texture(), "particles/spark.png");

  // A radial emitter whose texture only exists embedded in the file (base64 of gzip PNG).
  auto swirl = ParticleSystem::make("particles/swirl_radial.plist");
  ASSERT_TRUE(swirl->loaded());
  EXPECT_EQ(swirl->config().emitter, EmitterKind::Radial);
  EXPECT_FLOAT_EQ(swirl->config().max_radius, 80.0f);
  EXPECT_FLOAT_EQ(swirl->config().rotate_per_second, 90.0f);
  EXPECT_FLOAT_EQ(swirl->duration(), -1.0f);
  EXPECT_FALSE(swirl->config().additive());
  // The emitter must go by another name than the missing picture, because the next checks look up
  // the decoded one under whatever texture() returns.
  ASSERT_NE(swirl->texture(), "not_shipped_star.png");
  // Decoded into memory, no file written anywhere.
  EXPECT_TRUE(t.engine().files().in_memory(swirl->texture()));
  EXPECT_EQ(t.engine().backend().picture_size(swirl->texture()), (Size{12, 12}));
}

TEST_F(ParticlesTest, BrokenOrMissingFilesGiveAnEmptyEmitterAndOneLogLine) {
  {
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the loop below loads it. This one is well formed but has no particle settings;
    // the next has a key with nothing after it.
    std::ofstream(dir.file("not_particles.plist"))
        << "<plist><dict><key>name</key><string>x</string></dict></plist>";
    std::ofstream(dir.file("key_without_value.plist"))
        << "<plist><dict><key>maxParticles</key></dict></plist>";
  }
  for (const char* file : {"particles/broken.plist", "particles/absent.plist", "not_particles.plist",
                           "key_without_value.plist"}) {
    SCOPED_TRACE(file);
    // Created before the emitter so that it catches the line written during loading, and anew for
    // each file so that the count starts from zero.
    test::LogRecorder log;
    ParticleSystem* p = layer->add(ParticleSystem::make(file));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file), std::string::npos);
    EXPECT_FALSE(p->loaded());
    t.seconds(0.5);
    // Neither restart() nor start() may bring a failed emitter to life, and the count below also
    // shows that they log nothing more.
    p->restart();
    p->start();
    t.seconds(0.5);
    EXPECT_EQ(p->live_count(), 0u);
    EXPECT_FALSE(p->active());
    EXPECT_TRUE(particle_cmds().empty());
    EXPECT_EQ(log.lines.size(), 1u);
    p->remove_from_parent();
  }
}

TEST_F(ParticlesTest, FreeParticlesStayWhereEmittedGroupedOnesFollow) {
  // The three types differ in the space that holds a particle. Free ones keep their world
  // position, Relative ones move with the emitter's parent, and Grouped ones move with the emitter
  // itself as well.
  struct Case {
    ParticlePositionType type;
    float x_after_emitter_moves;  // emitter from x 100 to 300 inside a holder at x 0
    float x_after_holder_moves;   // then the holder moves by 50
  };
  const Case cases[] = {
      {ParticlePositionType::Free, 100, 100},
      {ParticlePositionType::Relative, 100, 150},
      {ParticlePositionType::Grouped, 300, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Node* holder = layer->add(std::make_unique<Node>());
    ParticleSystem* p = holder->add(ParticleSystem::make(still(c.type)));
    p->set_position(100, 200);
    t.step(3);
    ASSERT_EQ(p->live_count(), 3u);
    // Emission must end before the emitter moves; otherwise the next step would emit a fourth
    // particle at x 300 and the Free and Relative checks would fail on it.
    p->stop();
    p->set_position(300, 200);
    t.step();
    for (const auto& particle : p->particles()) {
      EXPECT_NEAR(p->particle_world_position(particle).x, c.x_after_emitter_moves, 1e-3f);
      EXPECT_NEAR(p->particle_world_position(particle).y, 200.0f, 1e-3f);
    }
    // No step follows, so the world position has to reflect the holder's move as soon as it is
    // asked for.
    holder->set_position(50, 0);
    for (const auto& particle : p->particles()) {
      EXPECT_NEAR(p->particle_world_position(particle).x, c.x_after_holder_moves, 1e-3f);
    }
    // The drawn quads are centred where the particles are.
    const auto cmds = particle_cmds();
    ASSERT_EQ(cmds.size(), 1u);
    const DrawVertex& bl = t.backend().last_frame().vertices[cmds[0]->first];
    // The command's first vertex is the quad's left edge, half of the size 8 from the centre: a
    // Relative particle at 150 gives 146. All three particles share the same x, so it does not
    // matter which is drawn first.
    EXPECT_NEAR(bl.x, c.x_after_holder_moves - 4.0f, 1e-3f);
    // The particles live 10 s, so without this they would still be drawn in the next case, which
    // expects a single command.
    holder->remove_from_parent();
    t.step();
  }
}

TEST_F(ParticlesTest, EmissionStopsRestartsAndEndsByItself) {
  ParticleConfig c = still(ParticlePositionType::Grouped);
  c.life = 0.5f;
  c.duration = 0.2f;
  ParticleSystem* p = layer->add(ParticleSystem::make(c));
  EXPECT_TRUE(p->active());
  t.step();
  EXPECT_EQ(p->live_count(), 1u);  // emits from the first step
  t.seconds(0.25);
  EXPECT_FALSE(p->active());  // a finite duration ends emission by itself...
  const std::size_t live = p->live_count();
  // 0.2 s at 60 a second makes 12; one either way allows for rounding in the summed step times.
  EXPECT_GE(live, 11u);
  EXPECT_LE(live, 13u);
  // The oldest particle is now about 0.37 s old, still under its life of 0.5 s. The next 0.5 s
  // outlasts even the last one emitted.
  t.seconds(0.1);
  EXPECT_EQ(p->live_count(), live);  // ...and the live particles carry on
  t.seconds(0.5);
  EXPECT_EQ(p->live_count(), 0u);

  p->restart();
  EXPECT_TRUE(p->active());
  t.seconds(0.1);
  EXPECT_EQ(p->live_count(), 6u);
  p->restart();  // clears what was there
  // Checked without a step in between: restart() clears at once, not on the next update.
  EXPECT_EQ(p->live_count(), 0u);

  // Stopped right away: nothing ever shows; start() brings it back.
  ParticleSystem* q = layer->add(ParticleSystem::make(still(ParticlePositionType::Free)));
  q->stop();
  t.seconds(0.5);
  EXPECT_EQ(q->live_count(), 0u);
  q->start();
  t.seconds(0.1);
  EXPECT_EQ(q->live_count(), 6u);
  // Stop during emission: the live ones finish their life.
  q->stop();
  t.seconds(1);
  // One second is well within the 10 s life, so all 6 remain and none are added.
  EXPECT_EQ(q->live_count(), 6u);

  // Actions on the emitter work as on any node.
  q->run(act::move_to(0.5f, {400, 400}));
  t.seconds(0.6);
  EXPECT_EQ(q->position(), (Vec2{400, 400}));
}

TEST_F(ParticlesTest, LookChangesAtRunTime) {
  ParticleConfig c = still(ParticlePositionType::Grouped);
  c.speed = 60.0f;  // one unit a step, to the right
  // Start and end colours are equal, so the vertex colour does not depend on the particle's age.
  c.start_color = {1, 0, 0, 1};
  c.end_color = {1, 0, 0, 1};
  ParticleSystem* p = layer->add(ParticleSystem::make(c));
  p->set_position(200, 200);
  p->set_texture("dot.png");
  picture("dot.png", 8, 8);
  t.step();
  std::vector<const DrawCmd*> cmds = particle_cmds();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0]->texture, "dot.png");
  EXPECT_FALSE(cmds[0]->additive);
  EXPECT_EQ(t.backend().last_frame().vertices[cmds[0]->first].r, 255);
  EXPECT_EQ(t.backend().last_frame().vertices[cmds[0]->first].g, 0);

  // New colours apply to particles emitted from now on; blending and texture to all.
  p->set_start_color({0, 1, 0, 1});
  p->set_end_color({0, 1, 0, 1});
  p->set_additive(true);
  p->set_texture("other.png");
  // Removes the red particle; it would keep its old colour and could be the first one drawn, which
  // the checks below read.
  p->restart();
  t.step();
  cmds = particle_cmds();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0]->texture, "other.png");
  EXPECT_TRUE(cmds[0]->additive);
  EXPECT_EQ(t.backend().last_frame().vertices[cmds[0]->first].g, 255);
  EXPECT_EQ(t.backend().last_frame().vertices[cmds[0]->first].r, 0);

  // A negative scale mirrors the flight: the particle heads left instead of right.
  t.step(10);
  const float right = p->particle_world_position(p->particles()[0]).x;
  // At one unit a step the particle is about 10 units right of the emitter at 200, so 205 leaves
  // some slack.
  EXPECT_GT(right, 205.0f);
  p->set_scale(-1.0f, 1.0f);
  // Mirrored about the emitter at x 200, a particle at 210 lands at 190, which is 400 - 210.
  // Grouped particles are placed through the emitter's transform, so the new scale counts without
  // a step.
  EXPECT_NEAR(p->particle_world_position(p->particles()[0]).x, 400.0f - right, 1e-3f);
}

TEST(ParticleData, Base64AndInflate) {
  struct Case {
    const char* text;
    // An empty optional stands for rejected text: a character outside the alphabet, data after the
    // padding, or a lone character, whose 6 bits cannot fill a byte.
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},        {"TWFu", std::string("Man")},       {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")}, {"TW\nFu\r\n", std::string("Man")},  // line breaks as editors write them
      {"TW*u", std::nullopt},     {"TWE=TWFu", std::nullopt},         {"T", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
  }
  // Covers every byte value, including zero. 256 is 85 groups of three plus one byte, so the
  // encoder's padding is exercised too.
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
  // Input that is not compressed data has to be reported as a failure, not returned as it is.
  EXPECT_FALSE(inflate_bytes("definitely not compressed"));
  EXPECT_FALSE(inflate_bytes(""));
}

}  // namespace
}  // namespace eng
