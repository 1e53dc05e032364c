#pragma once
// The loading screen, in two roles. The first one of a run is the launch screen: the title
// bounces while the bar fills for 5 s, then the title screen follows. Every later one is the
// hand-over screen of a level change while online: rectangle ad, icon ad and a more-games
// button while the bar fills, then an interstitial and the scene chosen by Selected_Level.
#include <memory>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/input/touch.h"

namespace eng {
class ProgressBar;
}

class Loading_Screen : public eng::Layer {
 public:
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<Loading_Screen> create();
  bool init();

  // Timers.
  void MainScreen_Scene();
  void Replace_Scene();
  void Icon_Show();
  void Icon_Hide();

  void onTouchesBegan(const std::vector<eng::Touch>& touches);
  void onTouchesMoved(const std::vector<eng::Touch>& touches);
  void onTouchesEnded(const std::vector<eng::Touch>& touches);

  eng::Layer* Loading_Layer = nullptr;
  eng::Sprite* Background = nullptr;
  eng::Sprite* Title_Sprite = nullptr;
  eng::Sprite* Loading_Back = nullptr;
  eng::ProgressBar* Loading_Bar = nullptr;
  eng::Sprite* Loading_Text = nullptr;
  eng::Sprite* More_Games_Btn = nullptr;
  eng::Sprite* Icon_Frame = nullptr;

  const char* kind() const override { return "Loading_Screen"; }
};
