#pragma once
// The hint hand: a pointing hand that taps, slides along a path or swings back and forth, and a
// bouncing arrow. Two ring sprites are kept hidden and only cleared. Every activity scene owns
// one (at z 3, reached through its <PFX>_Hand handle) and shows one gesture per step.
//
// Each gesture is one action sequence on one sprite. Starting a hand gesture first clears the
// hand (HideHand), so at most one gesture per sprite runs; the arrow and the hand are separate.
// Coordinates are those of the owning scene layer (the hand layer shares its compensation).
// A repeat count of -1 means "until hidden" (counts are taken as unsigned 32-bit numbers).
#include <memory>

#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/core/sprite.h"

class Hand_Indication : public eng::Layer {
 public:
  static std::unique_ptr<Hand_Indication> create();
  bool init();

  // Where idle sprites wait, well off every screen.
  static constexpr eng::Vec2 Park_Point{10000.0f, 10000.0f};

  void HideHand();
  void HideRound1();
  void HideRound2();
  void HideArrow1();

  // Pulses on a point until hidden (or until `times` runs out; it does not park).
  void TapEffect(eng::Vec2 at, float delay, float scale, int times, int rotation);
  // Slides from `from` to `to`, fading out at the end, again and again; then parks.
  void OneWayMove(eng::Vec2 from, eng::Vec2 to, int rotation, float delay, float scale, int times);
  // Swings between two points; then parks.
  void TowWayMove(eng::Vec2 from, eng::Vec2 to, int rotation, float delay, float scale, int times);
  // Traces p1 -> p2 -> p3 -> p4; then parks.
  void FourMove(eng::Vec2 p1, eng::Vec2 p2, eng::Vec2 p3, eng::Vec2 p4, int rotation, float delay,
                float scale, int times);
  // Bouncing arrow: sideways when `side`, else a small jump in place; then hides and parks.
  void Arrow1Indi(eng::Vec2 at, float delay, float scale, float rotation, int times, bool side);

  const char* kind() const override { return "Hand_Indication"; }

  eng::Sprite* Hand_Sprite = nullptr;
  eng::Sprite* Ring_Sprite = nullptr;
  eng::Sprite* Ring2_Sprite = nullptr;
  eng::Sprite* Arrow_Sprite = nullptr;

 private:
  void Park(eng::Sprite* sprite);
};
