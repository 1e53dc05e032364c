#pragma once
// Bedtime: the child's bedroom at night. Put the room to bed: carry the five toys into the basket,
// tap away three mosquitoes, lay the blanket on the bed, bring the child (who walks in) to bed,
// draw the curtain, tap the blanket up over the sleeper and switch the radio on: a lullaby plays,
// the eyes close and the room goes dark. Level complete.
#include <array>
#include <memory>

#include "kit/Activity_Scene.h"

namespace eng {
class ParticleSystem;
}

class Sleeping_View : public Activity_Scene {
 public:
  // Steps, in the order they come: the blanket is laid at 2 and the step jumps to 12, so that the
  // next one is the child's (13); once the child is in bed it is set back to 2, and the curtain
  // (3), the blanket drawn up (4) and the radio (5) follow; 6 is the end.
  static constexpr int kToys = 0, kMosquitoes = 1, kBlanket = 2, kChild = 13, kCurtain = 3, kBlanketUp = 4,
                       kRadio = 5, kEnd = 6;
  static constexpr int kToyCount = 5;
  static constexpr int kMosquitoCount = 3;
  // Where a carried toy drops into the basket and where the blanket goes onto the bed (layer
  // coordinates): anywhere on the mattress, from its foot to the pillow.
  static constexpr eng::Rect Basket_Opening{225.0f, 260.0f, 225.0f, 60.0f};
  static constexpr eng::Rect Bed_Area{0.0f, 370.0f, 490.0f, 150.0f};
  static constexpr eng::Vec2 Standing_Place{140.0f, 245.0f};

  Sleeping_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Sleeping_View>(); }
  static std::unique_ptr<Sleeping_View> create() { return Create_Of<Sleeping_View>(); }

  bool init() override;
  void Tool_Entry_Exit() override;
  void Tool_Indication() override;
  void Tap_Indication() override;
  void Tool_End() override;

  // Called on every drag move of their step.
  void Dustbin_Action();
  void BlanketSet_Action();
  void Charcter_Set_Action();

  const char* kind() const override { return "Sleeping_View"; }

  eng::Sprite* Night_Shade = nullptr;
  eng::Sprite* Char_InBed = nullptr;
  eng::Sprite* Sleeper_Eyelids = nullptr;
  eng::Sprite* Bed_Blanket = nullptr;
  eng::Sprite* Bed_Curtain = nullptr;
  eng::Sprite* Bed_Lamp = nullptr;
  eng::Sprite* Bed_Radio = nullptr;
  std::array<eng::Sprite*, kToyCount> Floor_Toys{};
  eng::Sprite* Toy_Basket = nullptr;
  std::array<eng::Sprite*, kToyCount> Basket_Toys{};
  eng::Sprite* Basket_Front = nullptr;
  std::array<eng::Sprite*, kMosquitoCount> Mosquitoes{};
  eng::Sprite* Carrier_Hand = nullptr;
  eng::Sprite* Blanket_Thumb = nullptr;
  eng::Sprite* Char_Standing = nullptr;
  eng::ParticleSystem* Music_Particle = nullptr;
  int Toy_Index = 1;  // 1..5, the toy being carried
  int Toys_Packed = 0;
  int Mosquitoes_Killed = 0;
  int Blanket_Frame = 5;

 protected:
  bool Build_Scene() override;
  eng::Sprite* Step_Tool(int step) override;
  eng::Vec2 Cursor_Anchor(int step) override;
  eng::Vec2 Carry_Point(eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;
  void Tool_Moved(eng::Vec2 at) override;

 private:
  // A character picture with its four face parts (eye whites, pupils, eyelids, mouth); returns the
  // eyelids, which blink from the start.
  eng::Sprite* Rig(eng::Sprite* body, const char* part_format, const std::array<eng::Vec2, 4>& part_at);
  void Start_Mosquitoes();
  void Mosquito_Touched(eng::Sprite* mosquito);
  void Curtain_Touched();
  void Blanket_Touched();
  void Radio_Touched();
  eng::Sprite* First_Toy() const;
};
