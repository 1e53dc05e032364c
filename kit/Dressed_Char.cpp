/*
 * Builds a character from stacked sprites and changes its clothes by swapping pictures. Build_Body
 * fills the part pointers, and Build_Clothes then reads the body's position to place one sprite
 * per category. Wear touches only the picture of such a sprite, so place and scale stay as built.
 * Wear_Chosen feeds it from the globals that Chosen_Item points to.
 */
#include "kit/Dressed_Char.h"

#include <cstdio>

#include "app/globals.h"
#include "kit/Scene_Helpers.h"

std::string Cloth_Picture(int category, int item) {
  char name[64];
  std::snprintf(name, sizeof name, "DRSPZV_Use_Item_%d_%d.png", category, item);
  return name;
}

int* Chosen_Item(int category) {
  switch (category) {
    case 1:
      return &Top_Indx;
    case 2:
      return &Bottom_Indx;
    case 3:
      return &Socks_Indx;
    case 4:
      return &Shoes_Indx;
    case 5:
      return &Tie_Indx;
    default:
      return nullptr;
  }
}

void Dressed_Char::Build_Body(eng::Node* layer, eng::Vec2 at, float scale) {
  Char_Body = layer->add(eng::Sprite::make("Main_Char_1.png"));
  Char_Body->set_position(at);
  Char_Body->set_scale(scale);
  for (std::size_t i = 0; i < kChar_Parts.size(); ++i) {
    const Char_Part_Place& p = kChar_Parts[i];
    eng::Sprite* part = Char_Body->add(eng::Sprite::make(Numbered("Main_Char_%d.png", p.number)), p.z);
    part->set_position(p.at);
    part->set_scale(p.scale);
    Rig_Parts[i] = part;
  }
  // These indices follow the order of kChar_Parts, so reordering that table would, for instance,
  // make Blink run on the wrong sprite.
  Char_Eye_Whites = Rig_Parts[0];
  Char_Pupils = Rig_Parts[1];
  Char_Eyelids = Rig_Parts[2];
  Char_Mouth = Rig_Parts[3];
}

void Dressed_Char::Build_Clothes(eng::Node* layer, float scale) {
  const eng::Vec2 body = Char_Body ? Char_Body->position() : eng::Vec2{};
  for (int c = 1; c <= kCloth_Categories; ++c) {
    eng::Sprite* cloth = layer->add(eng::Sprite::make(Cloth_Picture(c, 1)));
    // Categories count from 1 and the arrays from 0. With the body at {450, 438}, category 2 takes
    // offset {-1, -188} and lands at {449, 250}.
    cloth->set_position(body + kCloth_Offsets[static_cast<std::size_t>(c - 1)]);
    cloth->set_scale(scale);
    Cloth_Sprites[static_cast<std::size_t>(c - 1)] = cloth;
  }
}

void Dressed_Char::Wear(int category, int item) {
  if (category < 1 || category > kCloth_Categories) return;
  eng::Sprite* cloth = Cloth_Sprites[static_cast<std::size_t>(category - 1)];
  if (!cloth) return;
  if (item < 1 || item > kCloth_Items) item = 1;
  cloth->set_picture(Cloth_Picture(category, item));
}

void Dressed_Char::Wear_Chosen() {
  // Chosen_Item's result is dereferenced unchecked, so its switch must have a case for each
  // category up to kCloth_Categories.
  for (int c = 1; c <= kCloth_Categories; ++c) Wear(c, *Chosen_Item(c));
}

void Dressed_Char::Blink() {
  if (!Char_Eyelids) return;
  Char_Eyelids->run(Blink_Loop());
}

std::vector<eng::Sprite*> Dressed_Char::All_Sprites() const {
  std::vector<eng::Sprite*> out;
  if (Char_Body) out.push_back(Char_Body);
  for (eng::Sprite* p : Rig_Parts)
    if (p) out.push_back(p);
  for (eng::Sprite* c : Cloth_Sprites)
    if (c) out.push_back(c);
  return out;
}
