#pragma once
// The game-wide shared state. Plain globals, created before the first scene and alive until the
// process ends; scenes exchange data only through these.
#include <string>

#include "engine/core/math.h"
#include "engine/core/weak.h"

class Setting_Panel;
class Hand_Indication;

// ---- fitting and layout (written at launch) ----
extern eng::Size Device_SIZE;
extern float Max_ScaleX;
extern float Max_ScaleY;
extern float Max_Gap_WIDTH;
extern float Max_Gap_HEIGHT;
// Base scale of most sprites; a constant so it can take part in constant expressions.
inline constexpr float Item_Scale = 0.6f;

// ---- navigation and progress ----
// The level map holds this many levels, with ids 1 to kLevel_Count; the minigames are one of them.
inline constexpr int kLevel_Count = 9;
inline constexpr int kMinigame_Level_Id = 7;
extern int Selected_Level;  // 1; -1 title screen, 0 level map, 1..9 level id
extern int Minigame_Level;  // -1
extern int Click_LVL;       // 0
extern std::string LVL_Value[50];
extern float Second_CNT;  // 120
extern bool PopupOpen;    // false
extern int Direction;     // 1

// ---- values handed between scenes ----
extern bool First_Time_Enter;                                        // false
extern int Top_Indx, Bottom_Indx, Socks_Indx, Shoes_Indx, Tie_Indx;  // 0
extern int Category_CNT, Selecte_CNT;                                // 0
extern int BAG_SELECT;                                               // 0
extern int Popup_Item;                                               // 0
extern int Selected_Liquid;                                          // 1
extern int FTD_LEVEL_INDEX;                                          // 1
extern int FIRST_IDX;                                                // 1
extern bool HELP_OPEN;                                               // true
extern int ObjectValue;  // random 0..5, drawn before the first scene
extern int Popit_Shape;  // 2
extern int SEL_DRAWING;  // 1
extern std::string AppActivityClassName;

// Resets every global above to its initial value (a fresh run; the test driver calls this
// between tests). ObjectValue is drawn from the engine's random source.
void Reset_Globals();
// ObjectValue = (unsigned 32-bit random number) mod 6, from the engine's random source (does
// nothing before an engine exists). The application object calls it before the first scene.
void Draw_ObjectValue();

// ---- per-scene HUD and hint hand: weak handles, never dangling ----
// Every scene prefix that has a HUD and a hint hand, as one list for declaring and defining them.
// clang-format off
#define TB_SCENE_PREFIXES(X)                       \
  X(WKPV) X(BTHRMV) X(TOLTZV) X(WSHZV) X(BTHZV)      \
  X(BRKFSTV) X(OMLTV) X(TMV) X(SNDWV) X(CLDRNKV)     \
  X(RDYV) X(DRSUPZV) X(BGPKNGZV)                     \
  X(BOSCV) X(BISCV) X(BDV)                           \
  X(SCHLV) X(CLSRMV)                                 \
  X(CA) X(JV)                                        \
  X(DCORSNV)                                         \
  X(SLPNGV)                                          \
  X(MPZLV) X(FTDV) X(DC) X(PV) X(FCV) X(PTV)
// clang-format on

#define TB_DECLARE_SCENE_PAIR(PFX)           \
  extern eng::Weak<Setting_Panel> PFX##_STN; \
  extern eng::Weak<Hand_Indication> PFX##_Hand;
TB_SCENE_PREFIXES(TB_DECLARE_SCENE_PAIR)
#undef TB_DECLARE_SCENE_PAIR

// The title screen has a HUD only.
extern eng::Weak<Setting_Panel> MS_STN;
