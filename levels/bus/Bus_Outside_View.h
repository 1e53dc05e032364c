#pragma once
// The bus wash: the school bus stands in front of a sky with drifting clouds. Its window pane
// shakes and breaks; then the child rubs seven dirt spots off with a towel, taps away the five
// broken pieces of glass, drags a new pane into the window, covers the bus with foam using a
// sponge and rinses the foam off with a water pipe. Then the bus interior follows.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Bus_Outside_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kTowel = 0, kPieces = 1, kNewGlass = 2, kSponge = 3, kPipe = 4, kDone = 5;
  static constexpr int kClouds = 4, kPieceCount = 5, kDirtCount = 7;
  // One rub: seven spots of 17 towel moves (opacity -15 each), or 85 sponge / pipe moves
  // (opacity +-3 each), fill the bar exactly.
  static constexpr int kDirtPerRub = 15;
  static constexpr float kTowelPerRub = 0.8403361345f;
  static constexpr int kFoamPerRub = 3;
  static constexpr float kFoamBarPerRub = 1.1764705882f;
  // Foam tags: not yet foamed (-1), fully foamed, rinsed.
  static constexpr int kFoamFull = 1, kFoamRinsed = 2;

  Bus_Outside_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Bus_Outside_View>(); }
  static std::unique_ptr<Bus_Outside_View> create() { return Create_Of<Bus_Outside_View>(); }

  bool init() override;
  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) override;
  void Tool_End() override;

  // One move of the held tool in its step.
  void Towel_Action();
  void GlassSet_Action();
  void Sponge_Action();
  void WaterPipe_Action();

  const char* kind() const override { return "Bus_Outside_View"; }

  std::array<eng::Sprite*, kClouds> Clouds{};
  eng::Sprite* Scene_Bg_2 = nullptr;
  eng::Sprite* Bus_Body = nullptr;
  eng::Sprite* Window_Glass = nullptr;
  std::array<eng::Sprite*, kPieceCount> Glass_Parts{};
  std::array<eng::Sprite*, kDirtCount> Dirt_Spots{};
  eng::Sprite* Bus_Foam = nullptr;
  eng::Sprite* Towel_Tool = nullptr;
  eng::Sprite* Glass_Tool = nullptr;
  eng::Sprite* Sponge_Tool = nullptr;
  eng::Sprite* Pipe_Tool = nullptr;
  eng::ParticleSystem* Towel_Particle = nullptr;
  eng::ParticleSystem* Bubble_Particle = nullptr;
  eng::ParticleSystem* Shower_Particle = nullptr;
  eng::ParticleSystem* Glass_Break_Particle = nullptr;
  int Parts_Removed = 0;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  eng::Vec2 Cursor_Anchor(int step) override;
  eng::Vec2 Carry_Point(eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;
  void On_Tool_Returned(int step) override;
  void On_Tool_Leaving(eng::Sprite* tool) override;

 private:
  void Glass_Break();
  void Piece_Touched(eng::Sprite* piece);
  // Brings a tool up from below the screen into its place under the bus.
  void Tool_In(eng::Sprite* tool);
  void Tool_Out(eng::Sprite* tool);
  // The tool's sound plays once per `gap` seconds at most (the background's delay is the gate).
  // The end of a rubbing step, checked after every move.
  void Check_Bar_Full();
  void Stop_Blinking();
  eng::Sprite* First_Unset(eng::Sprite* const* sprites, int count) const;
};
