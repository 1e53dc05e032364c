#pragma once
// What scenes ask of the host: ads, analytics screen names, vibration and the level order.
#include <string>

class BridgeClass {
 public:
  static void Show_Admob_FullAd();
  static void Hide_Banner_Ad();
  // Rectangle ad off, top banner on.
  static void Show_Top_Banner_Ad();
  // Rectangle ad on; no banner, no icon ad.
  static void Show_Box_Ad();
  static void LO_Show_Box_Ad();
  static void Hide_Box_Ad();
  static void LO_Hide_Box_Ad();
  // No banner of either kind.
  static void Hide_Banner_Box_Ad();
  static void Show_Icon_Ad(float x, float y, float w, float h);
  static void Hide_Icon_Ad();
  static void Show_Overlay_Ad();
  static void MoreGame();
  // The host's level-order text ("" when the host cannot tell).
  static std::string Show_Level_No(int n);
  static void Screen_Name(const std::string& name);
  static void Vibrate(int ms);
};
