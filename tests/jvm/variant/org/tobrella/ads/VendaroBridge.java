package org.tobrella.ads;

import org.tobrella.testhost.HostLog;

/** An ad SDK bridge whose bannerHeight answers an int instead of a String: to the game it is not there. */
public final class VendaroBridge {
  private VendaroBridge() {}

  public static void interstitialAd() {
    HostLog.call("interstitialAd");
  }

  public static void bannerAdTop() {
    HostLog.call("bannerAdTop");
  }

  public static void hideBanner() {
    HostLog.call("hideBanner");
  }

  public static int bannerHeight() {
    HostLog.call("bannerHeight");
    return 90;
  }

  public static void showRectangleBanner(int position) {
    HostLog.call("showRectangleBanner", position);
  }

  public static void rectangleBannerHide() {
    HostLog.call("rectangleBannerHide");
  }

  public static void showIconAd(int x, int y, int w, int h) {
    HostLog.call("showIconAd", x, y, w, h);
  }

  public static String isIconLoaded() {
    return (String) HostLog.call("isIconLoaded");
  }

  public static void ShowAlertAD() {
    HostLog.call("ShowAlertAD");
  }

  public static void moreApps() {
    HostLog.call("moreApps");
  }
}
