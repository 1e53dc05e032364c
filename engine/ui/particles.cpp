/*
 * Turns a particle definition into moving textured quads, and writes such definitions back out as
 * text. Parsing reduces the property list to a string map, then to a config with a default for
 * each absent value; building a system bounds that config and settles which picture to draw. After
 * that, each update step first emits, then ages and moves the live particles, and drawing reads
 * the same particle list without changing it. Births, position type and emitter kind are all read
 * from the current config, so changing it affects a running system. Random spread comes from the
 * engine's generator, and without an engine the variances have no effect.
 */
#include "engine/ui/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/core/draw.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/ui/picture.h"
#include "engine/ui/plist.h"

namespace eng {

// ---- embedded data ---------------------------------------------------------------------------------

std::optional<std::string> base64_decode(const std::string& text) {
  // Accepts the standard and the URL-safe alphabet alike and skips blanks and line breaks, since
  // embedded data is often wrapped. Padding may be left out: "TQ==" and "TQ" both give "M". Empty
  // text gives an empty string, not nullopt.
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+' || ch == '-')
      v = 62;
    else if (ch == '/' || ch == '_')
      v = 63;
    else if (ch == '=') {
      padding = true;
      continue;
    } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t')
      continue;
    else
      return std::nullopt;
    if (padding) return std::nullopt;  // data after the padding
    // Old bits simply shift out of the top of the unsigned accumulator; at most 12 low bits are
    // still wanted here, so the overflow does no harm.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // The count of waiting bits runs 6, 12, 10, 8 over four characters, and a byte leaves at each
    // of the last three, leaving 4, 2 and 0 bits behind.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFFu));
    }
  }
  if (bits >= 6) return std::nullopt;  // a lone trailing character carries no whole byte
  return out;
}

// Each three bytes become four characters. The output uses the standard alphabet, is padded to a
// multiple of four and has no line breaks, so base64_decode reads it back to the same bytes.
std::string base64_encode(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The bytes go through uint8_t first because char may be signed, and a sign-extended value
    // would spill ones over the neighbouring bytes.
    const std::uint32_t n = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes remain, and the missing ones count as zero bits. One byte "M" (0x4D) gives
  // the indexes 19 and 16, so "TQ" and two padding signs; two bytes give three characters and one
  // sign.
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += (i + 1 < bytes.size()) ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// ---- the file format ---------------------------------------------------------------------------------

namespace {

using Values = std::map<std::string, std::string>;

// A missing key, text that does not start with a number, and infinite or NaN values all give the
// fallback, so one bad entry does not spoil the rest. Text after the number is ignored.
float num(const Values& v, const char* key, float fallback) {
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  const char* s = it->second.c_str();
  char* end = nullptr;
  const float f = std::strtof(s, &end);
  // strtof leaves end at the start when it could read nothing, which tells "no number" apart from
  // a real 0.
  if (end == s || !std::isfinite(f)) return fallback;
  return f;
}

// Goes through num, so a whole number written as a real ("2.0") is accepted too, and 2.5 rounds
// away from zero to 3.
int integer(const Values& v, const char* key, int fallback) {
  const float f = num(v, key, static_cast<float>(fallback));
  // Keeps the rounded value well inside the range of int before the cast.
  if (f > 1e9f || f < -1e9f) return fallback;
  return static_cast<int>(std::lround(f));
}

std::string text(const Values& v, const char* key) {
  auto it = v.find(key);
  return it == v.end() ? std::string() : it->second;
}

// Builds the four channel keys from the prefix, "startColor" giving "startColorRed" and so on.
// Each channel falls back by itself, so a file may give only some of them.
ColorF color(const Values& v, const char* prefix, ColorF fallback) {
  const std::string p = prefix;
  return {num(v, (p + "Red").c_str(), fallback.r), num(v, (p + "Green").c_str(), fallback.g),
          num(v, (p + "Blue").c_str(), fallback.b), num(v, (p + "Alpha").c_str(), fallback.a)};
}

// Guards against absurd numbers in a damaged file.
constexpr int kMaxParticlesLimit = 10000;

}  // namespace

// Fails only when the property list cannot be read or has no maxParticles key; other missing or
// odd values take defaults. The error text is written on failure only, and error may be null.
std::optional<ParticleConfig> parse_particle_config(const std::string& source, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ParticleConfig> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string why;
  auto read = read_plist_values(source, &why);
  if (!read) return fail(why);
  Values values = std::move(*read);
  // This key serves as the mark of a particle definition. Only its presence is tested: an
  // unreadable number still passes and becomes 0, a system that emits nothing.
  if (!values.count("maxParticles")) return fail("no maxParticles, not a particle definition");

  ParticleConfig c;
  c.max_particles = std::clamp(integer(values, "maxParticles", 0), 0, kMaxParticlesLimit);
  c.duration = num(values, "duration", -1.0f);
  // Every negative duration means "forever", so they are all folded into -1.
  if (c.duration < 0.0f) c.duration = -1.0f;
  // Any type number other than 1 is treated as a gravity emitter, just as unknown position types
  // below become Free.
  c.emitter = integer(values, "emitterType", 0) == 1 ? EmitterKind::Radial : EmitterKind::Gravity;
  switch (integer(values, "positionType", 0)) {
    case 1:
      c.position_type = ParticlePositionType::Relative;
      break;
    case 2:
      c.position_type = ParticlePositionType::Grouped;
      break;
    default:
      c.position_type = ParticlePositionType::Free;
      break;
  }
  // A negative rate is kept as a mark, and update() then works the rate out from the particle
  // limit and the lifespan.
  c.emission_rate = num(values, "emissionRate", -1.0f);
  c.life = std::max(0.0f, num(values, "particleLifespan", 1.0f));
  c.life_var = num(values, "particleLifespanVariance", 0.0f);
  c.angle = num(values, "angle", 0.0f);
  c.angle_var = num(values, "angleVariance", 0.0f);
  c.start_size = num(values, "startParticleSize", 10.0f);
  c.start_size_var = num(values, "startParticleSizeVariance", 0.0f);
  // The default of -1 makes emit_one leave the size unchanged over the particle's life.
  c.end_size = num(values, "finishParticleSize", -1.0f);
  c.end_size_var = num(values, "finishParticleSizeVariance", 0.0f);
  c.start_color = color(values, "startColor", ColorF{});
  c.start_color_var = color(values, "startColorVariance", ColorF{0, 0, 0, 0});
  c.end_color = color(values, "finishColor", ColorF{});
  c.end_color_var = color(values, "finishColorVariance", ColorF{0, 0, 0, 0});
  c.source_position = {num(values, "sourcePositionx", 0.0f), num(values, "sourcePositiony", 0.0f)};
  c.source_position_var = {num(values, "sourcePositionVariancex", 0.0f),
                           num(values, "sourcePositionVariancey", 0.0f)};
  c.rotation_start = num(values, "rotationStart", 0.0f);
  c.rotation_start_var = num(values, "rotationStartVariance", 0.0f);
  c.rotation_end = num(values, "rotationEnd", 0.0f);
  c.rotation_end_var = num(values, "rotationEndVariance", 0.0f);
  c.gravity = {num(values, "gravityx", 0.0f), num(values, "gravityy", 0.0f)};
  c.speed = num(values, "speed", 0.0f);
  c.speed_var = num(values, "speedVariance", 0.0f);
  c.radial_accel = num(values, "radialAcceleration", 0.0f);
  c.radial_accel_var = num(values, "radialAccelVariance", 0.0f);
  c.tangential_accel = num(values, "tangentialAcceleration", 0.0f);
  c.tangential_accel_var = num(values, "tangentialAccelVariance", 0.0f);
  c.max_radius = num(values, "maxRadius", 0.0f);
  c.max_radius_var = num(values, "maxRadiusVariance", 0.0f);
  c.min_radius = num(values, "minRadius", 0.0f);
  c.min_radius_var = num(values, "minRadiusVariance", 0.0f);
  c.rotate_per_second = num(values, "rotatePerSecond", 0.0f);
  c.rotate_per_second_var = num(values, "rotatePerSecondVariance", 0.0f);
  c.blend_src = integer(values, "blendFuncSource", 770);
  c.blend_dst = integer(values, "blendFuncDestination", 771);
  c.texture_file = text(values, "textureFileName");
  c.texture_data = text(values, "textureImageData");
  return c;
}

// Uses the same key names that parse_particle_config looks up, so a key added or renamed here must
// change there as well. The order of keys does not matter to the parser, which collects them in a
// map.
std::string write_particle_config(const ParticleConfig& c) {
  std::ostringstream o;
  auto real = [&](const char* key, float v) {
    char buf[64];
    // Nine significant digits are enough for a float to come back as exactly the same value.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    o << "    <key>" << key << "</key>\n    <real>" << buf << "</real>\n";
  };
  auto integer_value = [&](const char* key, int v) {
    o << "    <key>" << key << "</key>\n    <integer>" << v << "</integer>\n";
  };
  auto string_value = [&](const char* key, const std::string& v) {
    // The text is escaped because file names may hold characters such as "&" that would break the
    // XML.
    o << "    <key>" << key << "</key>\n    <string>" << escape_xml_text(v) << "</string>\n";
  };
  auto colour = [&](const std::string& prefix, ColorF v) {
    real((prefix + "Red").c_str(), v.r);
    real((prefix + "Green").c_str(), v.g);
    real((prefix + "Blue").c_str(), v.b);
    real((prefix + "Alpha").c_str(), v.a);
  };
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
       "<plist version=\"1.0\">\n  <dict>\n";
  real("angle", c.angle);
  real("angleVariance", c.angle_var);
  integer_value("blendFuncDestination", c.blend_dst);
  integer_value("blendFuncSource", c.blend_src);
  real("duration", c.duration);
  // A negative rate is left out rather than written; the parser's default for the absent key is
  // -1, so the meaning survives.
  if (c.emission_rate >= 0.0f) real("emissionRate", c.emission_rate);
  integer_value("emitterType", c.emitter == EmitterKind::Radial ? 1 : 0);
  colour("finishColor", c.end_color);
  colour("finishColorVariance", c.end_color_var);
  real("finishParticleSize", c.end_size);
  real("finishParticleSizeVariance", c.end_size_var);
  real("gravityx", c.gravity.x);
  real("gravityy", c.gravity.y);
  integer_value("maxParticles", c.max_particles);
  real("maxRadius", c.max_radius);
  real("maxRadiusVariance", c.max_radius_var);
  real("minRadius", c.min_radius);
  real("minRadiusVariance", c.min_radius_var);
  real("particleLifespan", c.life);
  real("particleLifespanVariance", c.life_var);
  // Relies on the enum's numbers being the file's numbers: 0 Free, 1 Relative, 2 Grouped.
  integer_value("positionType", static_cast<int>(c.position_type));
  real("radialAccelVariance", c.radial_accel_var);
  real("radialAcceleration", c.radial_accel);
  real("rotatePerSecond", c.rotate_per_second);
  real("rotatePerSecondVariance", c.rotate_per_second_var);
  real("rotationEnd", c.rotation_end);
  real("rotationEndVariance", c.rotation_end_var);
  real("rotationStart", c.rotation_start);
  real("rotationStartVariance", c.rotation_start_var);
  real("sourcePositionVariancex", c.source_position_var.x);
  real("sourcePositionVariancey", c.source_position_var.y);
  real("sourcePositionx", c.source_position.x);
  real("sourcePositiony", c.source_position.y);
  real("speed", c.speed);
  real("speedVariance", c.speed_var);
  colour("startColor", c.start_color);
  colour("startColorVariance", c.start_color_var);
  real("startParticleSize", c.start_size);
  real("startParticleSizeVariance", c.start_size_var);
  real("tangentialAccelVariance", c.tangential_accel_var);
  real("tangentialAcceleration", c.tangential_accel);
  string_value("textureFileName", c.texture_file);
  if (!c.texture_data.empty()) string_value("textureImageData", c.texture_data);
  o << "  </dict>\n</plist>\n";
  return o.str();
}

// ---- the emitter ---------------------------------------------------------------------------------------

namespace {

// A factor between -1 and 1 that scales each variance, so a value of 10 with variance 3 falls
// between 7 and 13. Without an engine it is 0 and gives exactly the base value.
float rnd() { return Engine::exists() ? Engine::get().random().uniform_float(-1.0f, 1.0f) : 0.0f; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The picture a particle file's texture ends up as: the named file when the game has it, else the
// embedded picture, decoded once and added to the game's files in memory.
std::string resolve_texture(const ParticleConfig& c, const std::string& file) {
  if (!Engine::exists()) return c.texture_file;
  Files& files = Engine::get().files();
  if (!c.texture_file.empty()) {
    if (files.exists(c.texture_file)) return c.texture_file;
    // Editors save the texture next to the particle file.
    const auto slash = file.find_last_of('/');
    if (slash != std::string::npos) {
      // For "fx/fire.plist" with the texture "spark.png" this tries "fx/spark.png".
      const std::string beside = file.substr(0, slash + 1) + c.texture_file;
      if (files.exists(beside)) return beside;
    }
  }
  if (c.texture_data.empty()) return c.texture_file;  // missing: drawn as a placeholder
  auto bytes = base64_decode(c.texture_data);
  // 0x89 is the first byte of a PNG file. Data starting with anything else is taken to be
  // compressed and inflated before the signature check.
  if (bytes && bytes->size() >= 2 && static_cast<unsigned char>((*bytes)[0]) != 0x89)
    bytes = inflate_bytes(*bytes);
  static const std::string kPng("\x89PNG\r\n\x1a\n", 8);
  // Catches failed decoding, failed inflating and data that is not a PNG in one place; contents
  // shorter than the signature also compare unequal.
  if (!bytes || bytes->compare(0, kPng.size(), kPng) != 0) {
    log_once("engine", "particle file \"" + file + "\" has an unreadable embedded texture");
    return c.texture_file;
  }
  // Equal pictures get equal names, so many systems with the same embedded texture share one
  // memory file. The hash has to be taken before the bytes are moved away below.
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, to name the picture by its contents
  for (unsigned char b : *bytes) h = (h ^ b) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "particle_texture_%016llx.png", static_cast<unsigned long long>(h));
  // Kept in memory among the game's files, where the backend reads pictures from.
  if (!files.in_memory(name)) files.add_memory_file(name, std::move(*bytes));
  return name;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

// Never returns null: when the file cannot be used the caller still gets a valid node, with
// loaded() false and nothing to emit.
std::unique_ptr<ParticleSystem> ParticleSystem::make(const std::string& file) {
  auto p = std::make_unique<ParticleSystem>();
  p->file_ = file;
  std::optional<std::string> source;
  if (Engine::exists()) source = Engine::get().files().read(file);
  std::string why;
  std::optional<ParticleConfig> c;
  if (!source) {
    why = "not found";
  } else {
    c = parse_particle_config(*source, &why);
  }
  if (!c) {
    // Once per file: bursts are made afresh for every finished step.
    log_once("engine", "particle file \"" + file + "\" " + (source ? "is broken: " : "") + why +
                           "; the effect stays empty");
    // With a particle limit of 0, start() and restart() have no effect on this system. Updates are
    // scheduled all the same, so a later set_config() followed by start() can bring it to life.
    ParticleConfig empty;
    empty.duration = 0.0f;
    p->config_ = empty;
    p->active_ = false;
    p->schedule_update();
    return p;
  }
  p->loaded_ = true;
  p->apply_config(*c);
  p->texture_ = resolve_texture(*c, file);
  p->schedule_update();
  return p;
}

// There is no file name here, so the texture is looked up only under its own name or taken from
// the embedded data.
std::unique_ptr<ParticleSystem> ParticleSystem::make(const ParticleConfig& config) {
  auto p = std::make_unique<ParticleSystem>();
  p->loaded_ = true;
  p->apply_config(config);
  p->texture_ = resolve_texture(config, "");
  p->schedule_update();
  return p;
}

// Repeats the parser's bounds because a config built in code never went through the parser.
// Reserving up to the limit spares reallocations while particles are being emitted.
void ParticleSystem::apply_config(const ParticleConfig& c) {
  config_ = c;
  config_.max_particles = std::clamp(config_.max_particles, 0, kMaxParticlesLimit);
  config_.life = std::max(0.0f, config_.life);
  particles_.reserve(static_cast<std::size_t>(config_.max_particles));
}

// The texture is resolved again, which discards a picture chosen with set_texture(). Whether the
// system is emitting does not change. If more particles are alive than the new limit allows,
// emission waits until enough have died.
void ParticleSystem::set_config(const ParticleConfig& c) {
  apply_config(c);
  texture_ = resolve_texture(config_, file_);
}

void ParticleSystem::start() {
  // Calling this on a system that is already emitting changes nothing, so the running duration is
  // not extended.
  if (active_ || config_.max_particles <= 0) return;
  active_ = true;
  // Counting begins again at zero, so a finite duration runs in full after each start.
  elapsed_ = 0.0f;
  emit_counter_ = 0.0f;
}

// The particle list is left alone, and update() goes on ageing it until it is empty. elapsed_
// keeps its last value for readers.
void ParticleSystem::stop() {
  active_ = false;
  emit_counter_ = 0.0f;
}

void ParticleSystem::restart() {
  particles_.clear();
  // start() returns early on an active system, so the flag must be cleared first for the counters
  // to be reset.
  active_ = false;
  start();
}

// A node without a parent is treated as sitting directly in world space.
Affine ParticleSystem::parent_world() const { return parent() ? parent()->to_world() : Affine::identity(); }

// Fixes everything random about a particle at birth, turning start and end values into a change
// per second, so update() needs no random numbers. Adding or reordering rnd() calls changes the
// effect seen for a given random sequence.
void ParticleSystem::emit_one() {
  const ParticleConfig& c = config_;
  Particle p;
  p.life = std::max(0.0f, c.life + c.life_var * rnd());
  // A particle without life would never be seen, and the life is the divisor for the rates below.
  if (p.life <= 0.0f) return;
  p.pos = {c.source_position_var.x * rnd(), c.source_position_var.y * rnd()};
  // The anchor is a fraction of the content size: anchor (0.5, 0.5) on a 100 by 40 node puts the
  // emission point at (50, 20).
  const Vec2 emitter_point{anchor().x * content_size().w, anchor().y * content_size().h};
  switch (c.position_type) {
    case ParticlePositionType::Free:
      // The world point is frozen at birth, which is why the emitter can move away and leave the
      // particle behind.
      p.origin = to_world(emitter_point);
      break;
    case ParticlePositionType::Relative:
      // The node's position is already in its parent's space, so the particle later follows the
      // parent alone.
      p.origin = position();
      break;
    case ParticlePositionType::Grouped:
      p.origin = emitter_point;
      break;
  }
  // Both ends are clamped before the rates are derived, so the fade runs between colours that can
  // really be shown.
  const ColorF s{clamp01(c.start_color.r + c.start_color_var.r * rnd()),
                 clamp01(c.start_color.g + c.start_color_var.g * rnd()),
                 clamp01(c.start_color.b + c.start_color_var.b * rnd()),
                 clamp01(c.start_color.a + c.start_color_var.a * rnd())};
  const ColorF e{
      clamp01(c.end_color.r + c.end_color_var.r * rnd()), clamp01(c.end_color.g + c.end_color_var.g * rnd()),
      clamp01(c.end_color.b + c.end_color_var.b * rnd()), clamp01(c.end_color.a + c.end_color_var.a * rnd())};
  p.color = s;
  // Change per second: alpha going from 1 to 0 over a life of 2 seconds gives -0.5.
  p.delta_color = {(e.r - s.r) / p.life, (e.g - s.g) / p.life, (e.b - s.b) / p.life, (e.a - s.a) / p.life};
  p.size = std::max(0.0f, c.start_size + c.start_size_var * rnd());
  if (c.end_size >= 0.0f) {
    const float end = std::max(0.0f, c.end_size + c.end_size_var * rnd());
    p.delta_size = (end - p.size) / p.life;
  }
  p.rotation = c.rotation_start + c.rotation_start_var * rnd();
  const float rotation_end = c.rotation_end + c.rotation_end_var * rnd();
  p.delta_rotation = (rotation_end - p.rotation) / p.life;
  const float a = deg_to_rad(c.angle + c.angle_var * rnd());
  if (c.emitter == EmitterKind::Gravity) {
    const float speed = c.speed + c.speed_var * rnd();
    // Direction and speed are joined into one velocity, which update() then bends with gravity and
    // the two accelerations.
    p.dir = Vec2{std::cos(a), std::sin(a)} * speed;
    p.radial_accel = c.radial_accel + c.radial_accel_var * rnd();
    p.tangential_accel = c.tangential_accel + c.tangential_accel_var * rnd();
  } else {
    p.angle = a;
    p.radius = c.max_radius + c.max_radius_var * rnd();
    const float end_radius = c.min_radius + c.min_radius_var * rnd();
    p.delta_radius = (end_radius - p.radius) / p.life;
    p.degrees_per_second = c.rotate_per_second + c.rotate_per_second_var * rnd();
    // Replaces the random offset set earlier: a radial particle starts on its circle, and the
    // source position variance does not apply to it.
    p.pos = Vec2{std::cos(a), std::sin(a)} * p.radius;
  }
  particles_.push_back(p);
}

// Emission comes before the ageing loop, so a newborn particle is aged and moved by the same dt,
// and one whose life is no longer than dt is gone again before it is drawn.
void ParticleSystem::update(float dt) {
  const auto max = static_cast<std::size_t>(config_.max_particles);
  if (active_ && max > 0) {
    // An explicit rate wins. Otherwise the limit is spread over one lifespan: 50 particles living
    // 2 seconds give 25 per second. With no lifespan to divide by, the whole limit is released
    // within one kStep.
    const float rate = config_.emission_rate >= 0.0f ? config_.emission_rate
                       : config_.life > 0.0f         ? static_cast<float>(max) / config_.life
                                                     : static_cast<float>(max) / kStep;
    if (rate > 0.0f) {
      const float every = 1.0f / rate;
      emit_counter_ += dt;
      // Time left over is carried to the next step, so the rate holds whatever the step length. At
      // 25 per second a particle is due every 0.04 s; a step of 0.1 s emits two and keeps 0.02 s.
      while (particles_.size() < max && emit_counter_ >= every) {
        emit_one();
        // Paid even when emit_one() added nothing because the life came out as zero; otherwise
        // this loop would not end.
        emit_counter_ -= every;
      }
      // A full emitter does not save up particles for later.
      if (particles_.size() >= max) emit_counter_ = std::min(emit_counter_, every);
    }
    elapsed_ += dt;
    // Tested after emitting, so a duration of 0 on an active system still gives one step of
    // emission.
    if (config_.duration >= 0.0f && elapsed_ >= config_.duration) stop();
  }

  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.life -= dt;
    if (p.life <= 0.0f) {
      // The last particle fills the gap, which avoids shifting the rest but does not keep their
      // order. The index stays put so that the moved particle is handled in this same step.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (config_.emitter == EmitterKind::Gravity) {
      Vec2 radial;
      const float len = p.pos.length();
      // A particle exactly on its emission point has no outward direction, and dividing by its
      // length would be a division by zero.
      if (len > 0.0f) radial = p.pos / len;
      // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
      const Vec2 tangential{-radial.y, radial.x};
      const Vec2 accel = config_.gravity + radial * p.radial_accel + tangential * p.tangential_accel;
      // The velocity is changed first and the new one moves the particle; swapping the two lines
      // would alter the paths.
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += deg_to_rad(p.degrees_per_second) * dt;
      p.radius += p.delta_radius * dt;
      // The position is worked out afresh from angle and radius, so rounding does not pull the
      // particle off its circle.
      p.pos = Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
    }
    p.color.r += p.delta_color.r * dt;
    p.color.g += p.delta_color.g * dt;
    p.color.b += p.delta_color.b * dt;
    p.color.a += p.delta_color.a * dt;
    // Keeps rounding from taking a shrinking particle below zero. The colour has no such guard
    // here, because it is clamped when it is turned into bytes.
    p.size = std::max(0.0f, p.size + p.delta_size * dt);
    p.rotation += p.delta_rotation * dt;
    ++i;
  }
}

namespace {

// Centre of a particle in world space, given the emitter's and its parent's world transforms.
Vec2 centre(const ParticleSystem::Particle& p, ParticlePositionType type, const Affine& world,
            const Affine& parent_world) {
  // Only the scale and rotation of the emitter are applied, without its translation, because the
  // origin of Free and Relative particles already says where they are.
  const Vec2 offset{world.a * p.pos.x + world.c * p.pos.y, world.b * p.pos.x + world.d * p.pos.y};
  switch (type) {
    case ParticlePositionType::Free:
      return p.origin + offset;
    case ParticlePositionType::Relative:
      return parent_world.apply(p.origin) + offset;
    case ParticlePositionType::Grouped:
      break;
  }
  // Grouped uses the emitter's full current transform. With scale 2 and the emitter moved from x
  // 100 to 200, a particle at offset 3 is now at 206, while a Free one emitted before the move
  // stays at 106.
  return world.apply(p.origin + p.pos);
}

// Clamping first matters, as a value above 1 would wrap around in a byte. 0.5 becomes 127.5 and
// rounds to 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

// Shares centre() with draw_self, so the reported point follows the same rules as the drawn one.
// It uses the emitter's transform at the time of the call.
Vec2 ParticleSystem::particle_world_position(const Particle& p) const {
  return centre(p, config_.position_type, to_world(), parent_world());
}

void ParticleSystem::draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const {
  if (particles_.empty()) return;
  // centre() reads the parent's transform only for Relative particles, so the walk up the tree is
  // skipped for the others, and it is done once for the whole list.
  const Affine pw =
      config_.position_type == ParticlePositionType::Relative ? parent_world() : Affine::identity();
  const bool additive = config_.additive();
  for (const Particle& p : particles_) {
    if (p.size <= 0.0f) continue;
    const Vec2 c = centre(p, config_.position_type, world, pw);
    const float h = p.size * 0.5f;
    // Particle rotation is clockwise on screen, like node rotation.
    const float r = -deg_to_rad(p.rotation);
    const float cs = std::cos(r), sn = std::sin(r);
    // Corners run counter-clockwise from the lower left with y up; the texture coordinates below
    // must keep the same order.
    const Vec2 local[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    // The node's tint is 0 to 255 and the particle's colour 0 to 1, so a full particle red under a
    // tint of 128 gives 128. Alpha is scaled by the node's opacity in the same way.
    const std::uint8_t cr = to_byte(p.color.r * color.r / 255.0f);
    const std::uint8_t cg = to_byte(p.color.g * color.g / 255.0f);
    const std::uint8_t cb = to_byte(p.color.b * color.b / 255.0f);
    const std::uint8_t ca = to_byte(p.color.a * opacity / 255.0f);
    static constexpr float kU[4] = {0, 1, 1, 0};
    // v is 1 at the lower corners and 0 at the upper ones, since the picture's rows count
    // downwards while y points up.
    static constexpr float kV[4] = {1, 1, 0, 0};
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) {
      // The corner is turned about the particle's own centre first, and then the emitter's scale
      // and rotation are applied. In the other order an uneven scale would distort the quad
      // differently.
      const Vec2 q{local[i].x * cs - local[i].y * sn, local[i].x * sn + local[i].y * cs};
      const Vec2 w{c.x + world.a * q.x + world.c * q.y, c.y + world.b * q.x + world.d * q.y};
      v[i] = DrawVertex{w.x, w.y, kU[i], kV[i], cr, cg, cb, ca};
    }
    out.add_quad(texture_, v, additive);
  }
}

}  // namespace eng
