#pragma once
// Small pieces many scenes share: numbered picture names, the idle loops of characters and
// buttons, and a tool rubbed over an overlay until it is covered (or clean).
#include <string>

#include "engine/actions/action.h"

namespace eng {
class Sprite;
}  // namespace eng

class Activity_Scene;

// A numbered asset name from its "%d" format ("BISCV_Dirt_%d.png", 3 -> "BISCV_Dirt_3.png").
std::string Numbered(const char* format, int n);
// The same with two numbers ("CA_EyeParts_%d_%d.png", 2, 3 -> "CA_EyeParts_2_3.png").
std::string Numbered_Pair(const char* format, int a, int b);

// Idle loops, run for ever:
// the eyelids (a picture of closed eyes) show for `shut` seconds, then hide for three;
eng::ActionPtr Blink_Loop(float shut = 0.25f);
// scale `a`, then `b`, `t` seconds each (breathing, a pulsing bubble or button);
eng::ActionPtr Pulse_Loop(float t, float a, float b);
// turned to `a`, then `b` degrees, `t` seconds each (a rocking head).
eng::ActionPtr Rock_Loop(float t, float a, float b);

// The rubbing sound plays once per `gap` seconds at most, however fast the finger moves: the
// background's running delay is the gate. A new rub sound cuts the last one short.
void Rub_Sound(Activity_Scene& scene, const char* sound, float gap);

// One counted rub on an overlay: its opacity moves by `by` (up to 255 or down to 0) and the bar
// rises by `bar`. Once it reaches the end it gets `done_tag` and a small burst; returns whether
// it did just now.
bool Rub_Overlay(Activity_Scene& scene, eng::Sprite* overlay, int by, float bar, int done_tag = 1);

// A pushed close-up ends: the HUD's buttons and ad icon hide, the big burst, and two seconds
// later input comes back on and the close-up pops back to the scene below.
void Burst_And_Pop(Activity_Scene& scene);
