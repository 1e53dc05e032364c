#pragma once
// The page is the host: every host method the game calls is answered by the JS object
// `tobrellaHost` on the page (web/page/host.js), by name. A method the object lacks is not found,
// so the game uses its neutral value, as with a phone host missing a method.
#include <string>

#include "bridge/host.h"

namespace web {

class PageHost : public host::Host {
 public:
  std::optional<host::Method> find(const std::string& class_path, const std::string& method,
                                   const std::string& signature) override;
};

}  // namespace web
