#pragma once
// Thin wrapper of the ad SDK's bridge class in the host. Every operation is one host call; when
// the host lacks the method, nothing happens (or the neutral answer comes back).

class Vendaro {
 public:
  // True exactly when the host answers the text "YES".
  static bool isIconADLoaded();
  // The host's text read as a decimal number (leading spaces skipped, 0 when it does not start
  // with a number).
  static int getBannerHeight();
  static void showInterstitialAds();
  static void showBannerAdsTop();
  static void hideBannerAds();
  static void showRectangleBanner(int position);
  static void hideRectangleBanner();
  // A w x h rectangle centred on (x, y) in design units; the host gets it in screen pixels.
  static void showIconAd(float x, float y, float w, float h);
  // The same call with a zero-size rectangle at (0, 0).
  static void hideIconAd();
  static void ShowOverlayAD();
  static void showMoreApps();
};
