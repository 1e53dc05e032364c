#include "app/globals.h"

#include "engine/core/engine.h"

eng::Size Device_SIZE{0.0f, 0.0f};
float Max_ScaleX = 1.0f;
float Max_ScaleY = 1.0f;
float Max_Gap_WIDTH = 0.0f;
float Max_Gap_HEIGHT = 0.0f;

int Selected_Level = 1;
int Minigame_Level = -1;
int Click_LVL = 0;
std::string LVL_Value[50];
float Second_CNT = 120.0f;
bool PopupOpen = false;
int Direction = 1;

bool First_Time_Enter = false;
int Top_Indx = 0, Bottom_Indx = 0, Socks_Indx = 0, Shoes_Indx = 0, Tie_Indx = 0;
int Category_CNT = 0, Selecte_CNT = 0;
int BAG_SELECT = 0;
int Popup_Item = 0;
int Selected_Liquid = 1;
int FTD_LEVEL_INDEX = 1;
int FIRST_IDX = 1;
bool HELP_OPEN = true;
// Drawn from the engine's random source before the first scene (Draw_ObjectValue).
int ObjectValue = 0;
int Popit_Shape = 2;
int SEL_DRAWING = 1;
std::string AppActivityClassName = "org/tobrella/app/AppActivity";

void Draw_ObjectValue() {
  if (eng::Engine::exists()) ObjectValue = static_cast<int>(eng::Engine::get().random().next_u32() % 6u);
}

void Reset_Globals() {
  Device_SIZE = eng::Size{0.0f, 0.0f};
  Max_ScaleX = 1.0f;
  Max_ScaleY = 1.0f;
  Max_Gap_WIDTH = 0.0f;
  Max_Gap_HEIGHT = 0.0f;

  Selected_Level = 1;
  Minigame_Level = -1;
  Click_LVL = 0;
  for (std::string& s : LVL_Value) s.clear();
  Second_CNT = 120.0f;
  PopupOpen = false;
  Direction = 1;

  First_Time_Enter = false;
  Top_Indx = Bottom_Indx = Socks_Indx = Shoes_Indx = Tie_Indx = 0;
  Category_CNT = Selecte_CNT = 0;
  BAG_SELECT = 0;
  Popup_Item = 0;
  Selected_Liquid = 1;
  FTD_LEVEL_INDEX = 1;
  FIRST_IDX = 1;
  HELP_OPEN = true;
  Draw_ObjectValue();
  Popit_Shape = 2;
  SEL_DRAWING = 1;
  AppActivityClassName = "org/tobrella/app/AppActivity";
  // The per-scene HUD and hand handles need no reset: they read null once their scene is gone.
}

#define TB_SCENE_PAIR(PFX)             \
  eng::Weak<Setting_Panel> PFX##_STN;  \
  eng::Weak<Hand_Indication> PFX##_Hand;

TB_SCENE_PAIR(WKPV)
TB_SCENE_PAIR(BTHRMV)
TB_SCENE_PAIR(TOLTZV)
TB_SCENE_PAIR(WSHZV)
TB_SCENE_PAIR(BTHZV)
TB_SCENE_PAIR(BRKFSTV)
TB_SCENE_PAIR(OMLTV)
TB_SCENE_PAIR(TMV)
TB_SCENE_PAIR(SNDWV)
TB_SCENE_PAIR(CLDRNKV)
TB_SCENE_PAIR(RDYV)
TB_SCENE_PAIR(DRSUPZV)
TB_SCENE_PAIR(BGPKNGZV)
TB_SCENE_PAIR(BOSCV)
TB_SCENE_PAIR(BISCV)
TB_SCENE_PAIR(BDV)
TB_SCENE_PAIR(SCHLV)
TB_SCENE_PAIR(CLSRMV)
TB_SCENE_PAIR(CA)
TB_SCENE_PAIR(JV)
TB_SCENE_PAIR(DCORSNV)
TB_SCENE_PAIR(SLPNGV)
TB_SCENE_PAIR(MPZLV)
TB_SCENE_PAIR(FTDV)
TB_SCENE_PAIR(DC)
TB_SCENE_PAIR(PV)
TB_SCENE_PAIR(FCV)
TB_SCENE_PAIR(PTV)
eng::Weak<Setting_Panel> MS_STN;

#undef TB_SCENE_PAIR
