/*
 * Sets the music volume, plays sounds, animates nodes and tests touches for the scenes. The
 * animation helpers build a sequence of actions, hand it to the node and return, so the waits and
 * movements play out afterwards. Both frame animations share one helper and differ only in the
 * direction of the pictures. A null node makes the animation helpers do nothing.
 */
#include "app/effects.h"

#include <algorithm>

#include "app/globals.h"
#include "app/settings_keys.h"
#include "engine/actions/actions.h"
#include "engine/core/engine.h"
#include "engine/ui/particles.h"

using namespace eng;

void Apply_Music_Switch() {
  Engine& engine = Engine::get();
  engine.audio().set_music_volume(engine.settings().get_bool(kMusic_On_Key) ? kMusic_Volume_On : 0.0f);
}

unsigned int Play_Effect(const std::string& file, bool loop) {
  return Engine::get().audio().play_effect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Appriciation() {
  static const char* const kVoices[5] = {
      "Appriciation_Well_Done.mp3", "Appriciation_Superb.mp3",    "Appriciation_perfect.mp3",
      "Appriciation_good_job.mp3",  "Appriciation_fantastic.mp3",
  };
  const std::uint32_t r = Engine::get().random().next_u32();
  // The divisor must match the array's length: a draw of 12 leaves 2 and picks the third voice.
  Play_Effect(kVoices[r % 5u]);
}

void Particle(Node* parent, Vec2 at, float delay, bool big, int z) {
  if (!parent) return;
  std::unique_ptr<ParticleSystem> made =
      ParticleSystem::make(big ? "PhaseCompleteParticle.plist" : "Tool_Complete.plist");
  ParticleSystem* burst = parent->add(std::move(made), z);
  burst->set_scale(big ? 1.0f : Item_Scale);
  // Keeps the burst quiet while the delay runs; the call step below restarts it together with its
  // sound.
  burst->stop();
  // The burst lingers for its own duration plus a moment for the last particles to fade; a
  // burst that would emit forever is cleared after that moment alone.
  const float linger = std::max(0.0f, burst->duration() + (big ? 1.0f : 2.0f));
  const char* sound = big ? "View_Done_Particle.mp3" : "tool_particle.mp3";
  // The sequence runs on the burst itself and ends by removing it, so the caller has nothing to
  // clean up. With a duration of 1.5 the big burst stays 2.5 seconds after its restart, the small
  // one 3.5.
  burst->run(act::seq(act::delay(delay), act::place(at), act::call([burst, sound] {
                        burst->restart();
                        Play_Effect(sound);
                      }),
                      act::delay(linger), act::remove_self()));
}

namespace {

void frame_animation(Sprite* sprite, float delay, int first, int last, const std::string& prefix, int times,
                     float frameTime, bool reverse) {
  if (!sprite) return;
  act::Frames frames = act::numbered_frames(prefix, first, last, frameTime, reverse);
  if (frames.pictures.empty()) {
    // Nothing to show: the sprite keeps its picture; only the wait remains.
    sprite->run(act::delay(delay));
    return;
  }
  // The wait comes once, before the first pass, not between repeats.
  sprite->run(
      act::seq(act::delay(delay), act::repeat(act::animate(frames), static_cast<RepeatCount>(times))));
}

// The scale a little below the current one, worked out as the game always has: in double
// precision, then stored as float.
float less(float s, double by) { return static_cast<float>(static_cast<double>(s) - by); }
float more(float s, double by) { return static_cast<float>(static_cast<double>(s) + by); }

}  // namespace

void Frame_Animation_WO_SOUND(Sprite* sprite, float delay, int first, int last, const std::string& prefix,
                              int times, float frameTime) {
  frame_animation(sprite, delay, first, last, prefix, times, frameTime, false);
}

void Reverse_Frame_Animation(Sprite* sprite, float delay, int first, int last, const std::string& prefix,
                             int times, float frameTime) {
  frame_animation(sprite, delay, first, last, prefix, times, frameTime, true);
}

// The scale is read at the call, not after the delay, and each pulse returns to it, so call this
// while the node is at rest. From 0.6 it shrinks to 0.55 and grows back, 0.3 seconds each way.
void Scale_In_out(Node* node, float delay, int times) {
  if (!node) return;
  const float sx = node->scale_x(), sy = node->scale_y();
  node->run(act::seq(
      act::delay(delay),
      act::repeat(act::seq(act::scale_to(0.3f, less(sx, 0.05), less(sy, 0.05)), act::scale_to(0.3f, sx, sy)),
                  static_cast<RepeatCount>(times))));
}

// The targets are fixed from the scale at the call, so repeats do not drift: from 0.6 by 0.6 each
// round goes to 0.55 by 0.65, then to 0.65 by 0.55.
void Jelly_effect(Node* node, float delay, int times) {
  if (!node) return;
  const float sx = node->scale_x(), sy = node->scale_y();
  node->run(act::seq(act::delay(delay),
                     act::repeat(act::seq(act::scale_to(0.5f, less(sx, 0.05), more(sy, 0.05)),
                                          act::scale_to(0.5f, more(sx, 0.05), less(sy, 0.05))),
                                 static_cast<RepeatCount>(times)),
                     act::delay(delay)));
}

bool Object_Touch(Node* space, Node* object, Vec2 point) {
  if (!space || !object) return false;
  if (object->parent() == space) return object->bounding_box().contains(point);
  // Deeper in the tree: the object's unscaled, unrotated box, centred where its position lands
  // in `space`.
  const Node* holder = object->parent();
  // A position is relative to the parent, so the parent converts it; without a parent it counts as
  // a world position.
  const Vec2 world = holder ? holder->to_world(object->position()) : object->position();
  const Vec2 p = space->to_node(world);
  const Size s = object->content_size();
  // Half the size is taken off to get from centre to corner: a 40 by 60 object at 100, 200 gives a
  // box starting at 80, 170.
  return Rect(p.x - s.w / 2.0f, p.y - s.h / 2.0f, s.w, s.h).contains(point);
}
