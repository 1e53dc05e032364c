#include "app/globals.h"

#include "engine/core/engine.h"

// Each plain global with its initial value, written once: the definitions below and
// Reset_Globals both come from this list, so a fresh run always starts where launch does.
#define TB_PLAIN_GLOBALS(X)               \
  X(Device_SIZE, (eng::Size{0.0f, 0.0f})) \
  X(Max_ScaleX, 1.0f)                     \
  X(Max_ScaleY, 1.0f)                     \
  X(Max_Gap_WIDTH, 0.0f)                  \
  X(Max_Gap_HEIGHT, 0.0f)                 \
  X(Selected_Level, 1)                    \
  X(Minigame_Level, -1)                   \
  X(Click_LVL, 0)                         \
  X(Second_CNT, 120.0f)                   \
  X(PopupOpen, false)                     \
  X(Direction, 1)                         \
  X(First_Time_Enter, false)              \
  X(Top_Indx, 0)                          \
  X(Bottom_Indx, 0)                       \
  X(Socks_Indx, 0)                        \
  X(Shoes_Indx, 0)                        \
  X(Tie_Indx, 0)                          \
  X(Category_CNT, 0)                      \
  X(Selecte_CNT, 0)                       \
  X(BAG_SELECT, 0)                        \
  X(Popup_Item, 0)                        \
  X(Selected_Liquid, 1)                   \
  X(FTD_LEVEL_INDEX, 1)                   \
  X(FIRST_IDX, 1)                         \
  X(HELP_OPEN, true)                      \
  X(Popit_Shape, 2)                       \
  X(SEL_DRAWING, 1)                       \
  X(AppActivityClassName, "org/tobrella/app/AppActivity")

#define TB_DEFINE_GLOBAL(NAME, VALUE) decltype(NAME) NAME = VALUE;
TB_PLAIN_GLOBALS(TB_DEFINE_GLOBAL)
#undef TB_DEFINE_GLOBAL

std::string LVL_Value[50];
// Drawn from the engine's random source before the first scene (Draw_ObjectValue).
int ObjectValue = 0;

void Draw_ObjectValue() {
  if (eng::Engine::exists()) ObjectValue = static_cast<int>(eng::Engine::get().random().next_u32() % 6u);
}

void Reset_Globals() {
#define TB_RESET_GLOBAL(NAME, VALUE) NAME = VALUE;
  TB_PLAIN_GLOBALS(TB_RESET_GLOBAL)
#undef TB_RESET_GLOBAL
  for (std::string& s : LVL_Value) s.clear();
  Draw_ObjectValue();
  // The per-scene HUD and hand handles need no reset: they read null once their scene is gone.
}

#define TB_DEFINE_SCENE_PAIR(PFX)     \
  eng::Weak<Setting_Panel> PFX##_STN; \
  eng::Weak<Hand_Indication> PFX##_Hand;
TB_SCENE_PREFIXES(TB_DEFINE_SCENE_PAIR)
#undef TB_DEFINE_SCENE_PAIR
eng::Weak<Setting_Panel> MS_STN;
