/*
 * Builds the plist text of a particle effect from a catalogue entry. The values come in three
 * layers, each overwriting the one before: the defaults of base, the differences a named style
 * lists, and the parameters of the entry. The style table is built once and then only read, so
 * worker threads share it without a lock, and particle_plist changes a copy of its own. A caller
 * should ask known_particle_style first, because particle_plist throws for a name the table lacks.
 * Nothing here touches the disk; the finished text is returned as a string.
 */
#include "particles.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

// Values an editor writes; names are the keys of the file format.
struct Style {
  // An ordered map, so equal input gives equal text with the keys in the same order. It holds
  // numbers only, which is why the texture has a field of its own and why configName, which is
  // text in the output, gets special handling in particle_plist.
  std::map<std::string, double> values;
  // Goes into textureFileName unchanged, with no check that such a picture exists.
  std::string texture;
};

using V = std::map<std::string, double>;

// Returns a fresh map on each call, so make can overwrite keys without touching another style. A
// change here reaches each style that does not list the key itself: a new speedVariance would
// alter sparkle, winner and flash, but not confetti, which sets its own 220.
V base() {
  // The colour channels run from 0 to 1, the scale that the color parameter is converted to as
  // well. The start is white with alpha 1 and the finish white with alpha 0, so a style that says
  // nothing about colour fades out. The 0 of configName never reaches the output, because the
  // entry's name is written in its place.
  return {{"maxParticles", 60},
          {"duration", 0.5},
          {"emitterType", 0},
          {"particleLifespan", 1.0},
          {"particleLifespanVariance", 0.3},
          {"angle", 90},
          {"angleVariance", 180},
          {"speed", 200},
          {"speedVariance", 60},
          {"gravityx", 0},
          {"gravityy", 0},
          {"radialAcceleration", 0},
          {"radialAccelVariance", 0},
          {"tangentialAcceleration", 0},
          {"tangentialAccelVariance", 0},
          {"sourcePositionx", 0},
          {"sourcePositiony", 0},
          {"sourcePositionVariancex", 0},
          {"sourcePositionVariancey", 0},
          {"startParticleSize", 40},
          {"startParticleSizeVariance", 15},
          {"finishParticleSize", 10},
          {"finishParticleSizeVariance", 5},
          {"rotationStart", 0},
          {"rotationStartVariance", 0},
          {"rotationEnd", 0},
          {"rotationEndVariance", 0},
          {"startColorRed", 1},
          {"startColorGreen", 1},
          {"startColorBlue", 1},
          {"startColorAlpha", 1},
          {"startColorVarianceRed", 0},
          {"startColorVarianceGreen", 0},
          {"startColorVarianceBlue", 0},
          {"startColorVarianceAlpha", 0},
          {"finishColorRed", 1},
          {"finishColorGreen", 1},
          {"finishColorBlue", 1},
          {"finishColorAlpha", 0},
          {"finishColorVarianceRed", 0},
          {"finishColorVarianceGreen", 0},
          {"finishColorVarianceBlue", 0},
          {"finishColorVarianceAlpha", 0},
          {"maxRadius", 100},
          {"maxRadiusVariance", 0},
          {"minRadius", 0},
          {"minRadiusVariance", 0},
          {"rotatePerSecond", 0},
          {"rotatePerSecondVariance", 0},
          {"blendFuncSource", 770},
          {"blendFuncDestination", 1},
          {"configName", 0}};
}

// Lays a style's differences over the defaults. For sparkle, speed goes from 200 to 260 and
// duration from 0.5 to 0.25, while speedVariance stays 60 because the list does not mention it. If
// a list names a key twice, the last one counts. The function of the same name in main.cpp is
// unrelated; unnamed namespaces keep the two apart.
Style make(const std::string& texture, std::initializer_list<std::pair<const std::string, double>> over) {
  Style s{base(), texture};
  // The assignment also takes a key that base lacks: it is added and later written out, while the
  // default it was meant to replace stays. No error tells of it, so keys must be spelled exactly
  // as in base.
  for (const auto& [k, v] : over) s.values[k] = v;
  return s;
}

// The table is a static local, built at the first call; if several threads arrive together, the
// language makes the others wait until it is complete. The returned reference stays valid for the
// rest of the run. Both public functions look names up here, so a style added to the table is
// accepted by the check in main and can be written without any other change.
const std::map<std::string, Style>& styles() {
  // An entry lists only what differs from base, so a line left out matters too. sparkle, winner,
  // trail, fry and flash keep blendFuncDestination at 1 and the others set 771; a new style gets 1
  // unless it says otherwise. Likewise a missing duration means 0.5, not the -1 that bubbles and
  // dust use. Editing a number here changes the executable and with it the generator id in the
  // stamps, so the next run remakes the pictures and sounds too, not just the particle files.
  static const std::map<std::string, Style> all = {
      // A quick ring of golden stars: one finished step.
      {"sparkle", make("Particle_Star.png", {{"maxParticles", 40},
                                             {"duration", 0.25},
                                             {"particleLifespan", 0.9},
                                             {"speed", 260},
                                             {"startParticleSize", 56},
                                             {"finishParticleSize", 12},
                                             {"startColorGreen", 0.9},
                                             {"startColorBlue", 0.35},
                                             {"startColorVarianceGreen", 0.1},
                                             {"finishColorGreen", 0.8},
                                             {"finishColorBlue", 0.2},
                                             {"rotationEnd", 360},
                                             {"rotationEndVariance", 180},
                                             {"gravityy", -250}})},
      // A big burst of confetti in all colours: a finished scene.
      {"confetti", make("Particle_Confetti.png", {{"maxParticles", 220},
                                                  {"duration", 0.4},
                                                  {"particleLifespan", 2.2},
                                                  {"particleLifespanVariance", 0.6},
                                                  {"speed", 620},
                                                  {"speedVariance", 220},
                                                  {"gravityy", -520},
                                                  {"startParticleSize", 44},
                                                  {"startParticleSizeVariance", 16},
                                                  {"finishParticleSize", 30},
                                                  {"startColorRed", 0.6},
                                                  {"startColorGreen", 0.6},
                                                  {"startColorBlue", 0.6},
                                                  {"startColorVarianceRed", 0.4},
                                                  {"startColorVarianceGreen", 0.4},
                                                  {"startColorVarianceBlue", 0.4},
                                                  {"finishColorAlpha", 0.2},
                                                  {"rotationEnd", 720},
                                                  {"rotationEndVariance", 360},
                                                  {"sourcePositionVariancex", 60},
                                                  {"sourcePositionVariancey", 40},
                                                  {"blendFuncDestination", 771}})},
      // Fireworks of stars falling from both sides of the winner's plate.
      {"winner", make("Particle_Star.png", {{"maxParticles", 120},
                                            {"duration", 1.2},
                                            {"particleLifespan", 1.8},
                                            {"angle", 70},
                                            {"angleVariance", 25},
                                            {"speed", 520},
                                            {"gravityy", -600},
                                            {"startParticleSize", 48},
                                            {"finishParticleSize", 16},
                                            {"startColorVarianceRed", 0.3},
                                            {"startColorVarianceGreen", 0.5},
                                            {"startColorVarianceBlue", 0.5},
                                            {"rotationEnd", 540}})},
      // Soap bubbles floating up and wobbling, endless while the tool works.
      {"bubbles", make("Particle_Bubble.png", {{"maxParticles", 40},
                                               {"duration", -1},
                                               {"particleLifespan", 1.6},
                                               {"angle", 90},
                                               {"angleVariance", 40},
                                               {"speed", 90},
                                               {"speedVariance", 40},
                                               {"gravityy", 40},
                                               {"startParticleSize", 34},
                                               {"startParticleSizeVariance", 18},
                                               {"finishParticleSize", 46},
                                               {"startColorAlpha", 0.9},
                                               {"tangentialAccelVariance", 60},
                                               {"sourcePositionVariancex", 30},
                                               {"sourcePositionVariancey", 20},
                                               {"blendFuncDestination", 771}})},
      // Bubbles rising from the bottom of the pop-it screen.
      {"rising", make("Particle_Bubble.png", {{"maxParticles", 50},
                                              {"duration", -1},
                                              {"particleLifespan", 6},
                                              {"angle", 90},
                                              {"angleVariance", 5},
                                              {"speed", 170},
                                              {"speedVariance", 50},
                                              {"startParticleSize", 40},
                                              {"startParticleSizeVariance", 25},
                                              {"finishParticleSize", 60},
                                              {"startColorAlpha", 0.7},
                                              {"finishColorAlpha", 0.2},
                                              {"sourcePositionVariancex", 330},
                                              {"tangentialAccelVariance", 30},
                                              {"blendFuncDestination", 771}})},
      // A falling stream of water drops (tap, shower, pipe).
      {"water", make("Particle_Drop.png", {{"maxParticles", 90},
                                           {"duration", -1},
                                           {"particleLifespan", 0.7},
                                           {"angle", 270},
                                           {"angleVariance", 6},
                                           {"speed", 420},
                                           {"speedVariance", 60},
                                           {"gravityy", -900},
                                           {"startParticleSize", 26},
                                           {"startParticleSizeVariance", 8},
                                           {"finishParticleSize", 18},
                                           {"startColorRed", 0.55},
                                           {"startColorGreen", 0.8},
                                           {"startColorBlue", 1},
                                           {"finishColorRed", 0.7},
                                           {"finishColorGreen", 0.9},
                                           {"finishColorBlue", 1},
                                           {"finishColorAlpha", 0.3},
                                           {"sourcePositionVariancex", 12},
                                           {"blendFuncDestination", 771}})},
      // A short swirl of water in the toilet bowl.
      {"swirl", make("Particle_Drop.png", {{"maxParticles", 70},
                                           {"duration", -1},
                                           {"emitterType", 1},
                                           {"particleLifespan", 1.2},
                                           {"maxRadius", 70},
                                           {"minRadius", 5},
                                           {"rotatePerSecond", 240},
                                           {"startParticleSize", 22},
                                           {"finishParticleSize", 10},
                                           {"startColorRed", 0.5},
                                           {"startColorGreen", 0.8},
                                           {"startColorBlue", 1},
                                           {"finishColorAlpha", 0.2},
                                           {"blendFuncDestination", 771}})},
      // Puffs of dust or lint, endless while a tool rubs.
      {"dust", make("Particle_Dust.png", {{"maxParticles", 40},
                                          {"duration", -1},
                                          {"particleLifespan", 0.9},
                                          {"speed", 70},
                                          {"speedVariance", 40},
                                          {"gravityy", 30},
                                          {"startParticleSize", 40},
                                          {"finishParticleSize", 70},
                                          {"startColorRed", 0.85},
                                          {"startColorGreen", 0.8},
                                          {"startColorBlue", 0.7},
                                          {"startColorAlpha", 0.7},
                                          {"sourcePositionVariancex", 25},
                                          {"blendFuncDestination", 771}})},
      // Music notes drifting up from the radio.
      {"notes", make("Particle_Note.png", {{"maxParticles", 14},
                                           {"duration", -1},
                                           {"particleLifespan", 2.5},
                                           {"angle", 110},
                                           {"angleVariance", 20},
                                           {"speed", 70},
                                           {"startParticleSize", 48},
                                           {"finishParticleSize", 60},
                                           {"startColorVarianceRed", 0.5},
                                           {"startColorVarianceGreen", 0.5},
                                           {"startColorVarianceBlue", 0.5},
                                           {"rotationStartVariance", 20},
                                           {"rotationEndVariance", 40},
                                           {"blendFuncDestination", 771}})},
      // Sleepy Z letters floating up.
      {"sleep", make("Particle_Zzz.png", {{"maxParticles", 6},
                                          {"duration", -1},
                                          {"particleLifespan", 2.4},
                                          {"angle", 70},
                                          {"angleVariance", 10},
                                          {"speed", 45},
                                          {"startParticleSize", 30},
                                          {"finishParticleSize", 70},
                                          {"startColorRed", 0.6},
                                          {"startColorGreen", 0.7},
                                          {"blendFuncDestination", 771}})},
      // A glittering trail that follows the path on a map thumbnail.
      {"trail", make("Particle_Star.png", {{"maxParticles", 60},
                                           {"duration", -1},
                                           {"particleLifespan", 0.8},
                                           {"speed", 20},
                                           {"startParticleSize", 30},
                                           {"finishParticleSize", 4},
                                           {"startColorBlue", 0.5},
                                           {"startColorVarianceRed", 0.2},
                                           {"startColorVarianceGreen", 0.4}})},
      // Broken glass pieces flying out.
      {"shards", make("Particle_Shard.png", {{"maxParticles", 50},
                                             {"duration", 0.2},
                                             {"particleLifespan", 1.0},
                                             {"speed", 380},
                                             {"gravityy", -700},
                                             {"startParticleSize", 30},
                                             {"finishParticleSize", 20},
                                             {"startColorRed", 0.8},
                                             {"startColorGreen", 0.95},
                                             {"rotationEnd", 720},
                                             {"rotationEndVariance", 360},
                                             {"blendFuncDestination", 771}})},
      // Smoke and stars of a small crash.
      {"crash", make("Particle_Smoke.png", {{"maxParticles", 60},
                                            {"duration", 0.4},
                                            {"particleLifespan", 1.4},
                                            {"speed", 220},
                                            {"startParticleSize", 70},
                                            {"finishParticleSize", 140},
                                            {"startColorRed", 0.6},
                                            {"startColorGreen", 0.6},
                                            {"startColorBlue", 0.6},
                                            {"startColorAlpha", 0.9},
                                            {"blendFuncDestination", 771}})},
      // Tiny hot oil spits around the pan.
      {"fry", make("Particle_Dust.png", {{"maxParticles", 30},
                                         {"duration", -1},
                                         {"particleLifespan", 0.5},
                                         {"angle", 90},
                                         {"angleVariance", 60},
                                         {"speed", 150},
                                         {"gravityy", -300},
                                         {"startParticleSize", 14},
                                         {"finishParticleSize", 4},
                                         {"startColorRed", 1},
                                         {"startColorGreen", 0.9},
                                         {"startColorBlue", 0.5},
                                         {"sourcePositionVariancex", 90},
                                         {"sourcePositionVariancey", 20}})},
      // Fruit pieces tumbling into the blender jug.
      {"pieces", make("Particle_Dust.png", {{"maxParticles", 16},
                                            {"duration", 0.6},
                                            {"particleLifespan", 0.8},
                                            {"angle", 270},
                                            {"angleVariance", 30},
                                            {"speed", 120},
                                            {"gravityy", -500},
                                            {"startParticleSize", 40},
                                            {"finishParticleSize", 30},
                                            {"rotationEnd", 360},
                                            {"blendFuncDestination", 771}})},
      // A liquid stream poured into a glass; ends by itself.
      {"stream", make("Particle_Drop.png", {{"maxParticles", 120},
                                            {"duration", 5.0},
                                            {"particleLifespan", 0.5},
                                            {"angle", 270},
                                            {"angleVariance", 3},
                                            {"speed", 300},
                                            {"gravityy", -800},
                                            {"startParticleSize", 30},
                                            {"finishParticleSize", 24},
                                            {"startColorRed", 1},
                                            {"startColorGreen", 0.7},
                                            {"startColorBlue", 0.3},
                                            {"finishColorAlpha", 0.6},
                                            {"sourcePositionVariancex", 6},
                                            {"blendFuncDestination", 771}})},
      // A flash of light with sparks: the hint on a hidden difference, the play button.
      {"flash", make("Particle_Star.png", {{"maxParticles", 70},
                                           {"duration", 0.3},
                                           {"particleLifespan", 0.7},
                                           {"speed", 320},
                                           {"startParticleSize", 64},
                                           {"finishParticleSize", 8},
                                           {"startColorGreen", 0.95},
                                           {"startColorBlue", 0.6}})},
  };
  return all;
}

// Gives at most six significant digits without trailing zeros: 60 stays 60, 1.0 becomes 1, and
// 128/255 becomes 0.501961. Whole numbers therefore carry no decimal point and fit into an integer
// tag. From 1000000 on the result switches to exponent form, 1e+06, so values are expected to stay
// below that.
std::string fmt(double v) {
  // The longest result has a sign, six digits, a point and a three-digit exponent, 13 characters
  // in all, so 32 leaves ample room.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

// Matches the exact name, including upper and lower case. An empty name is not in the table, so it
// is refused like a misspelt one. The check in main calls this for each particle entry before a
// worker starts, which is what lets particle_plist use the name without testing it again.
bool known_particle_style(const std::string& style) { return styles().count(style) > 0; }

// The entry's style must be in the table, otherwise at throws std::out_of_range. With style=water
// and speed=300, speed goes from 200 in base to 420 in the style and ends as 300, while gravityy
// keeps the style's -900. Numbers that cannot be read leave by exception too; the worker in main
// catches it and reports it under the entry's name, and the other entries go on.
std::string particle_plist(const Entry& e) {
  // The copy keeps this entry's tweaks out of the shared table, which other threads may be reading
  // and which later entries of the same style start from.
  Style s = styles().at(e.get("style"));
  // The texture is a file name and not a number, so it is taken here and passed over in the loop.
  // An entry that does not give one keeps the style's picture, such as Particle_Drop.png for
  // water.
  if (e.has("texture")) s.texture = e.get("texture");
  // Per-file tweaks: any key of the format may be given as key=value.
  for (const auto& [k, v] : e.params) {
    // Both were used above. Without this skip stod would be given text such as sparkle or
    // Particle_Star.png and throw, and the entry could not be made.
    if (k == "style" || k == "texture") continue;
    // A shorthand that sets six keys at once. If an entry gives color together with one of those
    // keys, the one the loop reaches later wins. The colour variances are not touched, so confetti
    // with a color of its own still has 0.4 on each channel.
    if (k == "color") {
      // The # is optional. Six hex digits are expected: #ff8000 is split into red 255, green 128
      // and blue 0. A short form is not widened; #fff is read as 0x000fff and gives red 0, green
      // 15, blue 255. Bits above the low 24 are dropped by the masks, and an empty value makes
      // stoul throw.
      unsigned rgb = std::stoul(v.substr(v[0] == '#' ? 1 : 0), nullptr, 16);
      // The divisor has to be a floating-point 255.0; with an integer every channel below 255
      // would become 0. Green 128 gives about 0.502.
      s.values["startColorRed"] = ((rgb >> 16) & 255) / 255.0;
      s.values["startColorGreen"] = ((rgb >> 8) & 255) / 255.0;
      s.values["startColorBlue"] = (rgb & 255) / 255.0;
      // The finish colour follows the start so that the particles keep the requested hue to their
      // end. Without this, sparkle would drift back to its own finish green of 0.8 and blue of
      // 0.2. Both alphas are left alone, so the fade of the style is kept.
      s.values["finishColorRed"] = s.values["startColorRed"];
      s.values["finishColorGreen"] = s.values["startColorGreen"];
      s.values["finishColorBlue"] = s.values["startColorBlue"];
      // Leaves before the stod below, which would throw on #ff8000. It also keeps color, which is
      // no key of base, out of the written file.
      continue;
    }
    // stod reads the number at the front and ignores what follows, so 12px counts as 12. A value
    // that does not begin with a number throws, as does one too large for a double. A key that
    // base lacks is added and comes out as a real.
    s.values[k] = std::stod(v);
  }
  // All parameters have been read by now, so a bad value has already thrown and no half-built text
  // can reach the caller.
  std::ostringstream o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    << "<plist version=\"1.0\">\n<dict>\n";
  // The map gives its keys in byte order, whatever order the style or the entry named them in.
  // Capitals sort before small letters, so sourcePositionVariancex comes before sourcePositionx.
  for (const auto& [k, v] : s.values) {
    // The map can hold only a number for this key, while the file needs text, which is written
    // after the loop. Skipping it keeps the key from appearing twice. It also means that
    // configName=5 in an entry has no effect.
    if (k == "configName") continue;
    // The tag is chosen by key and not by value, so a key has the same type in each file.
    // Everything outside these four is a real even when it is whole: the duration 5.0 of stream is
    // written as a real holding 5. A further key that needs an integer tag must be added here.
    bool integer =
        k == "maxParticles" || k == "emitterType" || k == "blendFuncSource" || k == "blendFuncDestination";
    o << "\t<key>" << k << "</key>\n\t" << (integer ? "<integer>" : "<real>") << fmt(v)
      << (integer ? "</integer>" : "</real>") << "\n";
  }
  // Cuts the name at its last dot: boom.plist gives boom, and a.b.plist gives a.b. Without a dot
  // rfind returns npos, and substr then keeps the whole name.
  o << "\t<key>configName</key>\n\t<string>" << e.name.substr(0, e.name.rfind('.')) << "</string>\n";
  // Stands outside the loop because the texture is not in the map. Neither this string nor the
  // name above is escaped for XML, so both have to be free of & and <.
  o << "\t<key>textureFileName</key>\n\t<string>" << s.texture << "</string>\n";
  o << "</dict>\n</plist>\n";
  return o.str();
}

}  // namespace assetgen
