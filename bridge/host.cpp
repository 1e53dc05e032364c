/*
 * Routes the game's static calls to whichever host is installed. call() takes the current host,
 * asks it for the method and runs it at once; as_text() then reduces the answer to text. The
 * installed host is the single piece of changing state, and the method table with class_path()
 * gives hosts the names they may be asked for.
 */
#include "bridge/host.h"

#include "app/globals.h"

namespace host {

namespace {
// Not owned: install() neither deletes the old host nor keeps the new one alive, so a host must be
// replaced or set to null before it is destroyed.
Host* g_host = nullptr;
}  // namespace

const char* const kAdBridgeClass = "org/tobrella/ads/VendaroBridge";
const char* const kConnectivityClass = "org/tobrella/app/InternetStatus";

Host* current() { return g_host; }
void install(Host* h) { g_host = h; }

std::optional<Value> call(const std::string& class_path, const std::string& method,
                          const std::string& signature, const std::vector<Value>& args) {
  Host* h = current();
  if (!h) return std::nullopt;
  std::optional<Method> m = h->find(class_path, method, signature);
  // The second test catches an empty std::function, which would throw when called.
  if (!m || !*m) return std::nullopt;
  // A void method still returns a filled optional holding monostate, which sets it apart from
  // nullopt, a method not found. The looked-up method is dropped on return, along with anything it
  // holds.
  return (*m)(args);
}

std::string as_text(const std::optional<Value>& v) {
  if (!v) return "";
  if (const auto* s = std::get_if<std::string>(&*v)) return *s;
  return "";
}

const std::vector<MethodSpec>& known_methods() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<MethodSpec> table = {
      {HostClass::Activity, "Screen_View_Name", "(Ljava/lang/String;)V"},
      {HostClass::Activity, "Show_Level_call", "(I)Ljava/lang/String;"},
      {HostClass::Activity, "vibrate", "(I)V"},
      {HostClass::AdBridge, "interstitialAd", "()V"},
      {HostClass::AdBridge, "bannerAdTop", "()V"},
      {HostClass::AdBridge, "hideBanner", "()V"},
      {HostClass::AdBridge, "bannerHeight", "()Ljava/lang/String;"},
      {HostClass::AdBridge, "showRectangleBanner", "(I)V"},
      {HostClass::AdBridge, "rectangleBannerHide", "()V"},
      {HostClass::AdBridge, "showIconAd", "(IIII)V"},
      {HostClass::AdBridge, "isIconLoaded", "()Ljava/lang/String;"},
      {HostClass::AdBridge, "ShowAlertAD", "()V"},
      {HostClass::AdBridge, "moreApps", "()V"},
      {HostClass::Connectivity, "isConnectedToInternet", "()Z"},
  };
  return table;
}

std::string class_path(HostClass c) {
  switch (c) {
    case HostClass::Activity:
      return AppActivityClassName;
    case HostClass::AdBridge:
      return kAdBridgeClass;
    case HostClass::Connectivity:
      return kConnectivityClass;
  }
  return "";
}

std::string to_string(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "()";
  if (const auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  // The string is the one alternative left, so std::get cannot fail here. Quotes inside the text
  // are not escaped.
  return "\"" + std::get<std::string>(v) + "\"";
}

}  // namespace host
