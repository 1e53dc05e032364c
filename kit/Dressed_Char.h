#pragma once
// The dressed character of the ready room, dress-up and the breakfast table: the body
// "Main_Char_1.png" with its face and hand parts (2 to 7) in the body's own coordinates, and five
// clothing sprites "DRSPZV_Use_Item_<category>_<item>.png" over it, one per category (1 top,
// 2 bottom, 3 socks, 4 shoes, 5 tie). The item chosen in dress-up lives in Top_Indx, Bottom_Indx,
// Socks_Indx, Shoes_Indx and Tie_Indx.
//
//   Dressed_Char kid;
//   kid.Build_Body(this, {450, 438}, Item_Scale - 0.18f);   // body first ...
//   Char_Shadow = add(...);                                  // ... whatever goes between ...
//   kid.Build_Clothes(this, Item_Scale - 0.18f);             // ... then the clothes on top
//   kid.Wear_Chosen();                                       // the pictures the globals name
//   kid.Blink();
//
// The struct only points into the scene graph; the layer owns every sprite.
#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

inline constexpr int kCloth_Categories = 5;
inline constexpr int kCloth_Items = 5;

// Where each category's clothing sprite sits, relative to the body's position (the same in
// every scene with the character, whatever the body's scale).
inline constexpr std::array<eng::Vec2, kCloth_Categories> kCloth_Offsets{{
    {1.0f, 6.0f},
    {-1.0f, -188.0f},
    {2.0f, -359.0f},
    {1.0f, -375.0f},
    {-1.0f, 6.0f},
}};

// The body's parts: number, z in the body, position in the body, scale.
struct Char_Part_Place {
  int number;
  int z;
  eng::Vec2 at;
  float scale;
};
inline constexpr std::array<Char_Part_Place, 6> kChar_Parts{{
    {2, -2, {534.9f, 1531.59f}, 1.0f},   // eye whites, behind the face
    {3, -1, {537.28f, 1510.16f}, 1.0f},  // pupils, behind the face
    {4, 1, {534.9f, 1543.49f}, 1.6f},    // eyelids
    {5, 1, {539.66f, 1374.45f}, 1.0f},   // mouth
    {6, 1, {177.76f, 926.83f}, 1.0f},    // left hand
    {7, 1, {865.85f, 926.83f}, 1.0f},    // right hand
}};

// "DRSPZV_Use_Item_<category>_<item>.png".
std::string Cloth_Picture(int category, int item);
// The global holding the chosen item of a category (Top_Indx ... Tie_Indx); null outside 1..5.
int* Chosen_Item(int category);

struct Dressed_Char {
  eng::Sprite* Char_Body = nullptr;
  eng::Sprite* Char_Eye_Whites = nullptr;
  eng::Sprite* Char_Pupils = nullptr;
  eng::Sprite* Char_Eyelids = nullptr;
  eng::Sprite* Char_Mouth = nullptr;
  // Main_Char_2 to Main_Char_7, in that order.
  std::array<eng::Sprite*, 6> Rig_Parts{};
  // Categories 1 to 5 at [0] to [4]; null until Build_Clothes.
  std::array<eng::Sprite*, kCloth_Categories> Cloth_Sprites{};

  // The body at `at` with `scale`, added to `layer` at z 0, with its six parts as children.
  void Build_Body(eng::Node* layer, eng::Vec2 at, float scale);
  // The five clothing sprites, added to `layer` at z 0 in category order, each at the body's
  // position + its offset, starting with item 1 of its category.
  void Build_Clothes(eng::Node* layer, float scale);
  // Puts `item` of `category` on; an item outside 1..5 puts item 1 on (no picture is missing).
  void Wear(int category, int item);
  // Every category with the item its global names.
  void Wear_Chosen();
  // The eyelids close for a quarter of a second every 3.25 s, forever.
  void Blink();
  // Body, parts and clothes, for effects on the whole character.
  std::vector<eng::Sprite*> All_Sprites() const;
};
