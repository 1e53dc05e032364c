/*
 * Turns what a scene asks for into host calls: ad requests go through Vendaro, the rest straight
 * to host::call with the activity's class path. Nothing is remembered here, so which ads show
 * depends purely on the order in which the calls reach the host.
 */
#include "bridge/BridgeClass.h"

#include "app/globals.h"
#include "bridge/Vendaro.h"
#include "bridge/host.h"

void BridgeClass::Show_Admob_FullAd() { Vendaro::showInterstitialAds(); }

void BridgeClass::Hide_Banner_Ad() { Vendaro::hideBannerAds(); }

void BridgeClass::Show_Top_Banner_Ad() {
  Vendaro::hideRectangleBanner();
  Vendaro::showBannerAdsTop();
}

void BridgeClass::Show_Box_Ad() {
  // The position code the ad SDK knows as its rectangle slot.
  Vendaro::showRectangleBanner(5);
  Vendaro::hideBannerAds();
  Vendaro::hideIconAd();
}

void BridgeClass::LO_Show_Box_Ad() { Show_Box_Ad(); }

// Brings the top banner back as well, whereas LO_Hide_Box_Ad removes the rectangle and leaves
// banners as they are.
void BridgeClass::Hide_Box_Ad() { Show_Top_Banner_Ad(); }

void BridgeClass::LO_Hide_Box_Ad() { Vendaro::hideRectangleBanner(); }

void BridgeClass::Hide_Banner_Box_Ad() {
  // Called for its hiding of the rectangle; the banner it also requests must then be hidden, so
  // swapping these two lines would leave the banner on.
  Show_Top_Banner_Ad();
  Vendaro::hideBannerAds();
}

void BridgeClass::Show_Icon_Ad(float x, float y, float w, float h) { Vendaro::showIconAd(x, y, w, h); }

void BridgeClass::Hide_Icon_Ad() { Vendaro::hideIconAd(); }

void BridgeClass::Show_Overlay_Ad() { Vendaro::ShowOverlayAD(); }

void BridgeClass::MoreGame() { Vendaro::showMoreApps(); }

std::string BridgeClass::Show_Level_No(int n) {
  return host::as_text(host::call(AppActivityClassName, "Show_Level_call", "(I)Ljava/lang/String;", {n}));
}

void BridgeClass::Screen_Name(const std::string& name) {
  host::call(AppActivityClassName, "Screen_View_Name", "(Ljava/lang/String;)V", {name});
}

void BridgeClass::Vibrate(int ms) { host::call(AppActivityClassName, "vibrate", "(I)V", {ms}); }
