/*
 * Asks the host a single question and stays at false unless a bool comes back, so a text or void
 * answer also counts as offline.
 */
#include "bridge/InternetStatus.h"

#include "bridge/host.h"
#include "engine/platform/log.h"

bool InternetStatus::hasInternetConnection() {
  bool connected = false;
  if (auto v = host::call(host::kConnectivityClass, "isConnectedToInternet", "()Z")) {
    if (const auto* b = std::get_if<bool>(&*v)) connected = *b;
  }
  eng::log("InternetStatus", "is connected: %d", connected ? 1 : 0);
  return connected;
}
