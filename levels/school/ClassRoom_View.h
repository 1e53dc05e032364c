#pragma once
// The classroom: tidy a messy room in four steps. Throw the ten pieces of litter into the bin,
// wipe the dirt off the benches with a cloth, zoom in on the blackboard and rub the chalk off with
// the duster, then zoom out, the benches slide away and the floor is mopped clean. Level complete.
#include <array>
#include <memory>
#include <vector>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class ClassRoom_View : public Activity_Scene {
 public:
  // Steps.
  static constexpr int kLitter = 0, kCloth = 1, kDuster = 2, kMop = 3, kDone = 4;
  // What one rub takes off a spot and adds to the bar: seven spots of 17 rubs (or the whole
  // scribble in 85) fill the bar exactly.
  static constexpr int kSpotPerRub = 15;
  static constexpr int kChalkPerRub = 3;
  static constexpr float kBarPerSpotRub = 0.8403361345f;
  static constexpr float kBarPerChalkRub = 1.1764705882f;
  // The bin's mouth, where a carried piece of litter drops in (layer coordinates).
  static constexpr eng::Rect Bin_Mouth{245.0f, 110.0f, 155.0f, 50.0f};

  ClassRoom_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<ClassRoom_View>(); }
  static std::unique_ptr<ClassRoom_View> create() { return Create_Of<ClassRoom_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tap_Indication() override;
  void Tool_End() override;

  // Called on every drag move of their step.
  void Dustbin_Action();
  void Towel_Action();
  void Duster_Action();
  void Mob_Action();

  const char* kind() const override { return "ClassRoom_View"; }

  eng::Node* Room_Layer = nullptr;
  eng::Sprite* Board = nullptr;
  eng::Sprite* Board_Scribble = nullptr;
  eng::Sprite* Board_Letters = nullptr;
  std::array<eng::Sprite*, 7> Floor_Dirt{};
  std::array<eng::Sprite*, 8> Left_Benches{};
  std::array<eng::Sprite*, 8> Right_Benches{};
  std::array<eng::Sprite*, 6> Books{};
  std::array<eng::Sprite*, 7> Bench_Dirt{};
  std::array<eng::Sprite*, 10> Trash_Items{};
  eng::Sprite* Dustbin = nullptr;
  std::array<eng::Sprite*, 10> Bin_Trash{};
  eng::Sprite* Dustbin_Front = nullptr;
  eng::Sprite* Cloth_Tool = nullptr;
  eng::Sprite* Scribble_Target = nullptr;
  eng::Sprite* Duster_Tool = nullptr;
  eng::Sprite* Mop_Tool = nullptr;
  eng::ParticleSystem* Towel_Particle = nullptr;
  eng::ParticleSystem* Mop_Dust_Particle = nullptr;
  int Held_Trash = 0;  // 1..10 while a piece is carried
  int Binned_Count = 0;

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
  // One rub of the held tool (its working part is `contact`) on the first dirty spot it touches.
  struct Rub_Kind {
    eng::ParticleSystem* particle;
    int opacity_step;
    float bar_step;
    const char* sound;
    float sound_gap;
    bool point_next;  // the arrow moves on to the next spot when one is clean
  };
  void Rub_Action(const eng::Rect& contact, const std::vector<eng::Sprite*>& spots, const Rub_Kind& kind,
                  const std::vector<eng::Sprite*>& also_fade = {});
  void Pick_Up_Rubbing_Tool(eng::Sprite* tool, const char* texture);
  // The benches and the books on the floor slide down out of view (by -1000) or back (+1000).
  void Move_Furniture(float dy);
  // A node's box in this layer's space (it may sit in the room).
  eng::Rect Box_Here(const eng::Node* node) const;
  eng::Sprite* First_Dirty(const std::array<eng::Sprite*, 7>& spots) const;
  eng::Sprite* First_Litter() const;
};
