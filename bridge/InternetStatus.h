#pragma once
// Connectivity, asked of the host each time (the HUD and the minigame menu decide by it whether
// to pass through the loading screen and its interstitial).

class InternetStatus {
 public:
  // The host's answer; false when the host cannot tell. Logs "is connected: 1" or "... 0".
  static bool hasInternetConnection();
};
