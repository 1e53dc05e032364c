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

}  // namespace host
