#pragma once
// The createScene() / create() pair every screen and activity has, written once. T's
// constructor takes no arguments and its init() says whether the layer could be built:
//
//   static std::unique_ptr<eng::Scene> createScene() { return Scene_Of<PaintView>("PaintView"); }
//   static std::unique_ptr<PaintView> create() { return Create_Of<PaintView>(); }
#include <memory>
#include <string>

#include "engine/core/scene.h"

template <class T>
std::unique_ptr<T> Create_Of() {
  auto layer = std::make_unique<T>();
  if (!layer->init()) return nullptr;
  return layer;
}

// A scene named `name` holding T::create()'s layer; null when the layer cannot be built, so the
// scene registry shows its labelled stand-in (with a way back) instead of an empty screen.
template <class T>
std::unique_ptr<eng::Scene> Scene_Of(std::string name) {
  auto layer = T::create();
  if (!layer) return nullptr;
  auto scene = std::make_unique<eng::Scene>(std::move(name));
  scene->add(std::move(layer));
  return scene;
}
