#pragma once
// The ready room: the hub of the getting-ready level. A table with seven school things and a
// cupboard; the child taps the first thing (the bag), which opens bag packing over the hub, and
// then the cupboard, which opens dress-up. Back from packing, the six other things are gone (in
// the bag); back from dress-up, the character fades in wearing what was chosen, and the level is
// complete.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "kit/Activity_Scene.h"
#include "kit/Dressed_Char.h"

class Redy_View : public Activity_Scene {
 public:
  static constexpr int kTable_Items = 7;
  // Steps: 0 the bag on the table, 1 the cupboard, 2 done.
  static constexpr int kBag_Step = 0;
  static constexpr int kCupboard_Step = 1;
  static constexpr int kDone_Step = 2;

  Redy_View();
  static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<Redy_View>(); }
  static std::unique_ptr<Redy_View> create() { return Create_Of<Redy_View>(); }

  void Tool_Entry_Exit() override;

  const char* kind() const override { return "Redy_View"; }

  eng::Sprite* Ready_Cupboard = nullptr;
  eng::Sprite* Ready_Table = nullptr;
  std::array<eng::Sprite*, kTable_Items> Table_Items{};
  Dressed_Char Kid;
  // The same sprites as in Kid, under the names the scene uses.
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Shadow = nullptr;
  std::array<eng::Sprite*, kCloth_Categories> Cloth_Sprites{};

 protected:
  bool Build_Scene() override;
  eng::Node* Step_Target(int step) override;
  void Show_Hint(int step, eng::Vec2 at) override;
  void Scene_Touch_Began(eng::Vec2 at) override;

 private:
  void Station_Visit(eng::Sprite* station, const std::string& scene, float wait, std::function<void()> after);
  void Back_From_Bag();
  void Back_From_Dress();
};
