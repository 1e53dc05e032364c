package org.tobrella.app;

import org.tobrella.testhost.HostLog;

/** An older host activity: it has no level-order method, so the game uses its own order. */
public final class AppActivity {
  private AppActivity() {}

  public static void Screen_View_Name(String name) {
    HostLog.call("Screen_View_Name", name);
  }

  public static void vibrate(int ms) {
    HostLog.call("vibrate", ms);
  }
}
