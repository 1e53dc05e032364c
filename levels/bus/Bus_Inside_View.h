#pragma once
// Inside the bus: the child drags six pieces of trash into the dustbin, wipes nine dirt spots
// off with a cloth and brushes three spider webs away; then the driving game starts.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Bus_Inside_View : public Activity_Scene {
 public:
  // Steps. The cloth step moves Step_CNT on to 2 itself, so the next one is the brush.
  static constexpr int kTrash = 0, kCloth = 1, kClothDone = 2, kBrush = 3, kDone = 4;
  static constexpr int kTrashCount = 6, kDirtCount = 9, kWebCount = 3;
  // Nine spots of 17 wipes (opacity -15 each) or three webs of 51 brushings (opacity -5 each)
  // fill the bar exactly.
  static constexpr int kDirtPerWipe = 15, kWebPerBrush = 5;
  static constexpr float kBarPerMove = 0.6535947712f;

  Bus_Inside_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Bus_Inside_View>(); }
  static std::unique_ptr<Bus_Inside_View> create() { return Create_Of<Bus_Inside_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Click_Common_Action(eng::Sprite* tool, const std::string& texture, eng::Vec2 at) override;
  void Tool_End() override;

  // One move of the held trash, cloth or brush.
  void Dustbin_Action();
  void Towel_Action();
  void Mob_Action();
  // The held brush sweeps (two pictures in turn).
  void ToolAnimation();

  const char* kind() const override { return "Bus_Inside_View"; }

  std::array<eng::Sprite*, kWebCount> Spider_Webs{};
  std::array<eng::Sprite*, kDirtCount> Dirt_Spots{};
  std::array<eng::Sprite*, kTrashCount> Trash_Items{};
  eng::Sprite* Dustbin = nullptr;
  std::array<eng::Sprite*, kTrashCount> Bin_Trash{};
  eng::Sprite* Dustbin_Front = nullptr;
  eng::Sprite* Cloth_Tool = nullptr;
  eng::Sprite* Web_Brush = nullptr;
  eng::ParticleSystem* Cloth_Particle = nullptr;
  eng::ParticleSystem* Dust_Particle = nullptr;
  int Trash_Pick = 1;
  int Trash_Count = 0;

  // The bin's mouth, where a carried piece of trash drops in (layer space).
  static constexpr eng::Rect Bin_Mouth{245.0f, 110.0f, 155.0f, 50.0f};

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  eng::Vec2 Cursor_Anchor(int step) override;
  eng::Vec2 Carry_Point(eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;
  void On_Tool_Leaving(eng::Sprite* tool) override;

 private:
  // One wipe or brushing of the first spot (or web) under `area` that is still dirty; true when
  // one was rubbed.
  bool Rub_First(eng::Sprite* const* spots, int count, const eng::Rect& area, int per_move,
                 eng::ParticleSystem* particle);
  eng::Sprite* First_Unset(eng::Sprite* const* sprites, int count) const;
};
