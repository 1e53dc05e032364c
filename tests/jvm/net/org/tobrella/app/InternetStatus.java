package org.tobrella.app;

import org.tobrella.testhost.HostLog;

/** The host's connectivity check, recording every call. */
public final class InternetStatus {
  private InternetStatus() {}

  public static boolean isConnectedToInternet() {
    return (Boolean) HostLog.call("isConnectedToInternet");
  }
}
