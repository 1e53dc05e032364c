/*
 * Translates ad operations into calls on the host's ad bridge class, most of them through
 * call_void, and reads text answers back into a bool or an int. It keeps no state, and a missing
 * host or method passes silently because the result of host::call is dropped or read with as_text.
 */
#include "bridge/Vendaro.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "bridge/host.h"
#include "engine/core/engine.h"

namespace {

void call_void(const char* method) { host::call(host::kAdBridgeClass, method, "()V"); }

// Like atoi, without its undefined behaviour on numbers that do not fit.
int leading_number(const std::string& text) {
  const char* s = text.c_str();
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  // No digits were consumed, as with "" or "abc"; text after a number is ignored, so "50px" gives
  // 50.
  if (end == s) return 0;
  // Matters where long is wider than int: there "3000000000" parses fine and is clamped here
  // instead of being cut down by the cast.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

bool Vendaro::isIconADLoaded() {
  return host::as_text(host::call(host::kAdBridgeClass, "isIconLoaded", "()Ljava/lang/String;")) == "YES";
}

int Vendaro::getBannerHeight() {
  return leading_number(
      host::as_text(host::call(host::kAdBridgeClass, "bannerHeight", "()Ljava/lang/String;")));
}

void Vendaro::showInterstitialAds() { call_void("interstitialAd"); }
void Vendaro::showBannerAdsTop() { call_void("bannerAdTop"); }
void Vendaro::hideBannerAds() { call_void("hideBanner"); }

void Vendaro::showRectangleBanner(int position) {
  host::call(host::kAdBridgeClass, "showRectangleBanner", "(I)V", {position});
}

void Vendaro::hideRectangleBanner() { call_void("rectangleBannerHide"); }

void Vendaro::showIconAd(float x, float y, float w, float h) {
  // Moves from centre to corner: x=100, y=50, w=40, h=20 becomes the rectangle at (80, 40), still
  // 40 by 20.
  eng::Rect design(x - w / 2.0f, y - h / 2.0f, w, h);
  // Without an engine there is no scale to apply, so the design units go out unchanged.
  eng::Rect px = eng::Engine::exists() ? eng::Engine::get().design_to_pixels(design) : design;
  host::call(host::kAdBridgeClass, "showIconAd", "(IIII)V",
             {static_cast<int>(px.origin.x), static_cast<int>(px.origin.y), static_cast<int>(px.size.w),
              static_cast<int>(px.size.h)});
}

void Vendaro::hideIconAd() { showIconAd(0, 0, 0, 0); }

void Vendaro::ShowOverlayAD() { call_void("ShowAlertAD"); }
void Vendaro::showMoreApps() { call_void("moreApps"); }
