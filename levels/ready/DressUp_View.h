#pragma once
// Dress-up, pushed over the ready room: a wardrobe with a closed door and the character beside
// it, who fades in within a sparkle. The child opens the door; inside hang five rows of five
// thumbnails (tops, bottoms, socks, shoes, ties), and a tap on one dresses the character in it.
// Once every row has a choice a Done button pulses; it closes the door and the scene pops back to
// the ready room, leaving the choices in Top_Indx ... Tie_Indx.
#include <array>
#include <memory>

#include "engine/ui/particles.h"
#include "kit/Activity_Scene.h"
#include "kit/Dressed_Char.h"

class DressUp_View : public Activity_Scene {
 public:
  // Steps: 0 open the door, 1 choose.
  static constexpr int kDoor_Step = 0;
  static constexpr int kChoose_Step = 1;
  // Door tags: closed at the start, open (choices allowed), closed again by Done.
  static constexpr int kDoor_Open = 1;
  static constexpr int kDoor_Done = 2;

  DressUp_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<DressUp_View>(); }
  static std::unique_ptr<DressUp_View> create() { return Create_Of<DressUp_View>(); }

  bool init() override;
  void Enter_Effect() override;
  void Tool_Entry_Exit() override;
  void onTouchesMoved(const eng::Touch& touch) override;
  void onTouchesEnded(const eng::Touch& touch) override;

  // Shows the pulsing Done button once every category has been chosen.
  void Done_Btn_Show();
  // The happy voice at every third choice (read a second after a choice).
  void Sound_Call();
  void Eye_Rotation(const eng::Touch& touch);

  const char* kind() const override { return "DressUp_View"; }

  // Thumbnail of item n (1..5) in category c (1..5).
  eng::Sprite* Thumb(int c, int n) const {
    return Item_Thumbs[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(n - 1)];
  }

  eng::Sprite* Done_Button = nullptr;
  eng::Sprite* Wardrobe = nullptr;
  std::array<std::array<eng::Sprite*, kCloth_Items>, kCloth_Categories> Item_Thumbs{};
  eng::Sprite* Wardrobe_Door = nullptr;
  Dressed_Char Kid;
  // The same sprites as in Kid, under the names the scene uses.
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Shadow = nullptr;
  std::array<eng::Sprite*, kCloth_Categories> Cloth_Sprites{};
  eng::Sprite* Light_Shade = nullptr;
  eng::ParticleSystem* Star_Particle = nullptr;
  int Choice_Count = 0;

 protected:
  bool Build_Scene() override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  void Choose(int category, int item);
};
