#pragma once
// The host application's static-call interface: a method is found by (class path, method name,
// type signature) and called synchronously. A method the host does not have is simply not found;
// callers then use a neutral value. The desktop program registers a built-in host; tests
// register a recording one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

using Value = std::variant<std::monostate, int, bool, std::string>;
using Method = std::function<Value(const std::vector<Value>& args)>;

class Host {
 public:
  virtual ~Host() = default;
  // One lookup per call, as on the phone.
  virtual std::optional<Method> find(const std::string& class_path, const std::string& method,
                                     const std::string& signature) = 0;
};

// The host the game talks to (null = no host: every method is missing).
Host* current();
void install(Host* h);

// Class paths of the three host classes.
extern const char* const kAdBridgeClass;
extern const char* const kConnectivityClass;
// The activity class path is the global AppActivityClassName.

// Looks the method up on the current host and calls it. nullopt when there is no host or the
// host has no such method (the caller then falls back to its neutral value).
std::optional<Value> call(const std::string& class_path, const std::string& method,
                          const std::string& signature, const std::vector<Value>& args = {});

// Reading a host answer the way the game expects it: a string answer, "" for anything else.
std::string as_text(const std::optional<Value>& v);

// Every host method the game calls, for hosts that want to offer them all.
enum class HostClass { Activity, AdBridge, Connectivity };
struct MethodSpec {
  HostClass cls;
  const char* name;
  const char* signature;
};
const std::vector<MethodSpec>& known_methods();
// Class path of a host class (the activity's is read from AppActivityClassName at call time).
std::string class_path(HostClass c);
// Readable form of a call argument or answer: 5, true, "text", or () for none.
std::string to_string(const Value& v);

}  // namespace host
