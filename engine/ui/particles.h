#pragma once
// Particle effects from a particle definition file: the XML property list that particle editors
// write (a <plist> with one <dict> of <key>/<real>|<integer>|<string> pairs). Gravity and radial
// emitters are supported. The texture is the file named by "textureFileName" (looked up in the
// resource folders, then next to the particle file), or else the picture embedded in
// "textureImageData" (base64 of gzip-compressed, or plain, PNG data).
//
// Behaviour:
// - A new system emits at once (from its first step) unless stop() is called.
// - stop() ends emission; live particles finish their life. start() resumes emission (and the
//   duration count) without clearing live particles; restart() clears them and starts afresh.
// - active() is true while emitting. A finite duration (seconds; -1 = forever) ends emission
//   by itself.
// - Position type: Grouped particles move with the emitter; Free particles stay in the world
//   where they were emitted when the emitter moves; Relative ones follow the emitter's parent
//   but not the emitter itself. Scale (also negative), rotation, opacity and colour of the
//   emitter apply to all of its particles.
// - A missing or broken file gives an empty emitter that never emits, with one log line.
//
// Angles in the file follow the editors: degrees, counter-clockwise, 0 pointing right, y up.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

struct ColorF {
  float r = 1, g = 1, b = 1, a = 1;  // 0..1
  constexpr bool operator==(const ColorF&) const = default;
};

enum class EmitterKind { Gravity = 0, Radial = 1 };
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

// The contents of a particle definition file. Field comments give the file's key names.
struct ParticleConfig {
  int max_particles = 0;                                            // maxParticles
  float duration = -1.0f;                                           // duration (-1 = forever)
  EmitterKind emitter = EmitterKind::Gravity;                       // emitterType
  ParticlePositionType position_type = ParticlePositionType::Free;  // positionType
  float emission_rate = -1.0f;         // emissionRate; < 0 = maxParticles / particleLifespan
  float life = 1.0f;                   // particleLifespan
  float life_var = 0.0f;               // particleLifespanVariance
  float angle = 0.0f;                  // angle
  float angle_var = 0.0f;              // angleVariance
  float start_size = 10.0f;            // startParticleSize
  float start_size_var = 0.0f;         // startParticleSizeVariance
  float end_size = -1.0f;              // finishParticleSize (-1 = same as start)
  float end_size_var = 0.0f;           // finishParticleSizeVariance
  ColorF start_color;                  // startColorRed/Green/Blue/Alpha
  ColorF start_color_var{0, 0, 0, 0};  // startColorVarianceRed/...
  ColorF end_color;                    // finishColorRed/...
  ColorF end_color_var{0, 0, 0, 0};    // finishColorVarianceRed/...
  Vec2 source_position;                // sourcePositionx/y (kept, not used: the node places the emitter)
  Vec2 source_position_var;            // sourcePositionVariancex/y
  float rotation_start = 0.0f;         // rotationStart (degrees, clockwise on screen)
  float rotation_start_var = 0.0f;     // rotationStartVariance
  float rotation_end = 0.0f;           // rotationEnd
  float rotation_end_var = 0.0f;       // rotationEndVariance
  // Gravity emitters.
  Vec2 gravity;                       // gravityx/y
  float speed = 0.0f;                 // speed
  float speed_var = 0.0f;             // speedVariance
  float radial_accel = 0.0f;          // radialAcceleration
  float radial_accel_var = 0.0f;      // radialAccelVariance
  float tangential_accel = 0.0f;      // tangentialAcceleration
  float tangential_accel_var = 0.0f;  // tangentialAccelVariance
  // Radial emitters: particles circle the emitter from maxRadius in towards minRadius.
  float max_radius = 0.0f;             // maxRadius
  float max_radius_var = 0.0f;         // maxRadiusVariance
  float min_radius = 0.0f;             // minRadius
  float min_radius_var = 0.0f;         // minRadiusVariance
  float rotate_per_second = 0.0f;      // rotatePerSecond
  float rotate_per_second_var = 0.0f;  // rotatePerSecondVariance
  // Blending (GL blend factor numbers as the editors write them).
  int blend_src = 770;       // blendFuncSource (770 = source alpha)
  int blend_dst = 771;       // blendFuncDestination (771 = one minus source alpha, 1 = one)
  std::string texture_file;  // textureFileName
  std::string texture_data;  // textureImageData (base64)

  // Additive when the destination factor is "one".
  bool additive() const { return blend_dst == 1; }
};

// Reads a particle definition from its text; nullopt (and `error` filled) if it is not one.
std::optional<ParticleConfig> parse_particle_config(const std::string& text, std::string* error = nullptr);
// Writes a particle definition file's text (what the asset generator and the tests use).
std::string write_particle_config(const ParticleConfig& c);

// Decoders for embedded textures; nullopt on malformed input.
std::optional<std::string> base64_decode(const std::string& text);
std::string base64_encode(const std::string& bytes);
// Inflates gzip or zlib data.
std::optional<std::string> inflate_bytes(const std::string& data);

class ParticleSystem : public Node {
 public:
  // Loads a particle file by the name the game uses (searched in the resource folders).
  static std::unique_ptr<ParticleSystem> make(const std::string& file);
  static std::unique_ptr<ParticleSystem> make(const ParticleConfig& config);
  ParticleSystem();

  const std::string& file() const { return file_; }
  // False when the file was missing or broken (the emitter is empty).
  bool loaded() const { return loaded_; }
  const ParticleConfig& config() const { return config_; }
  // Replaces the whole definition; live particles stay.
  void set_config(const ParticleConfig& c);

  void start();
  void stop();
  void restart();
  // Alias of restart(), for readers used to "reset".
  void reset() { restart(); }
  bool active() const { return active_; }
  float duration() const { return config_.duration; }
  // Seconds of emission so far (since start or restart).
  float elapsed() const { return elapsed_; }

  void set_position_type(ParticlePositionType t) { config_.position_type = t; }
  ParticlePositionType position_type() const { return config_.position_type; }

  // The picture particles are drawn with; set_texture replaces it for live particles too.
  void set_texture(const std::string& picture) { texture_ = picture; }
  const std::string& texture() const { return texture_; }
  void set_start_color(ColorF c) { config_.start_color = c; }
  void set_start_color_var(ColorF c) { config_.start_color_var = c; }
  void set_end_color(ColorF c) { config_.end_color = c; }
  void set_end_color_var(ColorF c) { config_.end_color_var = c; }
  void set_additive(bool on) { config_.blend_dst = on ? 1 : 771; }

  struct Particle {
    Vec2 pos;     // offset from where it was emitted, in emitter space
    Vec2 origin;  // Free: world point of emission; Relative: point in the parent's space
    Vec2 dir;     // gravity: velocity (units / s)
    float radial_accel = 0, tangential_accel = 0;
    float angle = 0, radius = 0, delta_radius = 0, degrees_per_second = 0;  // radial
    ColorF color, delta_color;
    float size = 0, delta_size = 0;
    float rotation = 0, delta_rotation = 0;
    float life = 0;  // seconds left
  };
  const std::vector<Particle>& particles() const { return particles_; }
  std::size_t live_count() const { return particles_.size(); }
  // World point of a live particle's centre.
  Vec2 particle_world_position(const Particle& p) const;

  void update(float dt) override;
  void draw_self(DrawList& out, const Affine& world, std::uint8_t opacity, Color color) const override;
  const char* kind() const override { return "ParticleSystem"; }

 private:
  void apply_config(const ParticleConfig& c);
  void emit_one();
  Affine parent_world() const;

  std::string file_;
  bool loaded_ = false;
  ParticleConfig config_;
  std::string texture_;
  std::vector<Particle> particles_;
  bool active_ = true;
  float elapsed_ = 0.0f;
  float emit_counter_ = 0.0f;
};

}  // namespace eng
