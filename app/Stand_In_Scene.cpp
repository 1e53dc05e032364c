/*
 * Builds a fallback scene for a class name and gives the player a way out of it. createScene wraps
 * a layer from create in a Scene, and create has init fill that layer with a picture, two labels
 * and a button. The button and the back key both end in Go_Home, which asks the stage to swap to
 * the level map.
 */
#include "app/Stand_In_Scene.h"

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/core/stage.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/ui/image_button.h"
#include "engine/ui/label.h"

using namespace eng;

std::unique_ptr<Scene> Stand_In_Scene::createScene(const std::string& class_name) {
  auto scene = std::make_unique<Scene>(class_name);
  scene->add(create(class_name));
  return scene;
}

std::unique_ptr<Stand_In_Scene> Stand_In_Scene::create(const std::string& class_name) {
  auto layer = std::make_unique<Stand_In_Scene>();
  layer->init(class_name);
  return layer;
}

bool Stand_In_Scene::init(const std::string& class_name) {
  Shown_Class_ = class_name;
  log("scene", "%s is not built yet; showing a stand-in", class_name.c_str());

  Layer* content = add(Layer::make());
  Sprite* bg = content->add(Sprite::make("LD_BG.png"));
  bg->set_position(320, 568);

  Name_Label = content->add(Label::make(class_name, "MyriadPro-Regular.otf", 56.0f));
  Name_Label->set_position(320, 640);
  Name_Label->set_fill(Color{70, 60, 140});
  Name_Label->set_outline(kWhite, 3.0f);

  Soon_Label = content->add(Label::make("coming soon", "MyriadPro-Regular.otf", 44.0f));
  Soon_Label->set_position(320, 540);
  Soon_Label->set_fill(Color{90, 90, 90});
  Soon_Label->set_outline(kWhite, 3.0f);

  Home_Btn = content->add(ImageButton::make("BT_HOME_STN.png"));
  Home_Btn->set_position(320, 360);
  Home_Btn->set_scale(Item_Scale);
  Home_Btn->set_callback([this](ImageButton*, TouchPhase phase) {
    if (phase == TouchPhase::Ended) Go_Home();
  });

  listen_keys([this](int code) {
    if (code == kKeyBack) Go_Home();
  });
  // Everything visible hangs under content, so this one scaling fits the whole 640 by 1136 layout
  // to the window. The factors are read once, here.
  content->set_scale(Max_ScaleX, Max_ScaleY);
  return true;
}

void Stand_In_Scene::Go_Home() {
  // The fade lasts half a second, so another tap or back key may arrive meanwhile; the flag is
  // never cleared and lets only the first through.
  if (Leaving_) return;
  Leaving_ = true;
  // Home leaves the whole level: a hub that pushed this stand-in goes too.
  Engine::get().stage().replace_all(Scene_Named("LevelScreen"), Transition::Fade, 0.5f);
}
