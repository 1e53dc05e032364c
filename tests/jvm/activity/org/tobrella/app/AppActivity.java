package org.tobrella.app;

import org.tobrella.testhost.HostLog;

/** The host activity's static methods the game calls, recording every call. */
public final class AppActivity {
  private AppActivity() {}

  public static void Screen_View_Name(String name) {
    HostLog.call("Screen_View_Name", name);
  }

  public static String Show_Level_call(int n) {
    return (String) HostLog.call("Show_Level_call", n);
  }

  public static void vibrate(int ms) {
    HostLog.call("vibrate", ms);
  }
}
