#pragma once
// What every scene player in the game tests reads the same way: whether the hint hand or arrow
// shows, whether the scene holds a tool, a node's box in the scene layer's space, and the sounds
// and host calls a play leaves behind. The players (morning, close-ups, breakfast, getting
// ready, bus) differ in how they follow a hint, and build on these.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "kit/Activity_Scene.h"
#include "kit/Hand_Indication.h"
#include "support/driver.h"

namespace play {

// A hint sprite at its park point is put away, whatever its other state.
inline bool Parked(const eng::Node* s) { return s->position() == Hand_Indication::Park_Point; }

inline bool Hand_Shown(const Hand_Indication* h) {
  if (!h) return false;
  const eng::Sprite* s = h->Hand_Sprite;
  return s->opacity() > 0 && s->visible() && !Parked(s) && s->scale() > 0.0f;
}

inline bool Arrow_Shown(const Hand_Indication* h) {
  return h && h->Arrow_Sprite->visible() && !Parked(h->Arrow_Sprite);
}

// Whether the top activity scene holds a tool (the finger carries something).
inline bool Holding(Driver& d) {
  const Activity_Scene* scene = d.find<Activity_Scene>();
  return scene && scene->Tool_Active;
}

// A node's box in the scene layer's space, wherever it sits in the tree.
inline eng::Rect Box_In(const eng::Node* layer, const eng::Node* n) {
  return (layer->from_world() * n->parent()->to_world()).apply(n->bounding_box());
}

inline bool Is_Praise(const std::string& s) { return s.rfind("Appriciation_", 0) == 0; }

// Whether `expected` occurs in `sounds` in this order (other sounds may come between).
// "praise" stands for any of the praise voices.
inline ::testing::AssertionResult In_Order(const std::vector<std::string>& sounds,
                                           const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const std::string& want : expected) {
    while (at < sounds.size() && !(want == "praise" ? Is_Praise(sounds[at]) : sounds[at] == want)) ++at;
    if (at == sounds.size()) {
      std::string all;
      for (const std::string& s : sounds) all += s + " ";
      return ::testing::AssertionFailure() << "\"" << want << "\" missing (in order) from: " << all;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

inline int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

inline int Praises(const std::vector<std::string>& v) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), Is_Praise));
}

// The buzzes asked of the host, in milliseconds, in order.
inline std::vector<int> Vibrations(Driver& d) {
  std::vector<int> out;
  for (const auto& c : d.host().calls_to("vibrate")) out.push_back(std::get<int>(c.args.at(0)));
  return out;
}

// The screen names reported to the host, in order.
inline std::vector<std::string> Screen_Names(Driver& d) {
  std::vector<std::string> out;
  for (const auto& c : d.host().calls_to("Screen_View_Name"))
    out.push_back(std::get<std::string>(c.args.at(0)));
  return out;
}

}  // namespace play
