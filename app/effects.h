#pragma once
// Shared praise and animation helpers used by every scene. They hold no state.
#include <string>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

// A random praise voice.
void Appriciation();
// Particle burst: big = phase complete (centre of the scene), small = tool complete.
void Particle(eng::Node* parent, eng::Vec2 at, float delay, bool big, int z);
void Frame_Animation_WO_SOUND(eng::Sprite* sprite, float delay, int first, int last,
                              const std::string& prefix, int times, float frameTime);
void Reverse_Frame_Animation(eng::Sprite* sprite, float delay, int first, int last, const std::string& prefix,
                             int times, float frameTime);
void Scale_In_out(eng::Node* node, float delay, int times);
void Jelly_effect(eng::Node* node, float delay, int times);
// Whether `point` (in `space` coordinates) lies on `object`.
bool Object_Touch(eng::Node* space, eng::Node* object, eng::Vec2 point);

// Plays a sound effect once at pitch 1, pan 0, gain 1; returns its id.
unsigned int Play_Effect(const std::string& file, bool loop = false);
