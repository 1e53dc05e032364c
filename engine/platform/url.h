#pragma once
// Opening a web page. Only http:// and https:// addresses are accepted; anything else is refused
// and logged. The opener never goes through a shell.
#include <functional>
#include <string>
#include <vector>

namespace eng {

bool is_web_address(const std::string& url);

class UrlOpener {
 public:
  // The platform's way to open a page. The desktop hands the address to the parental gate, which
  // runs xdg-open with the address as one argument once a grown-up has answered. Tests install a
  // recorder.
  std::function<bool(const std::string&)> open_impl;
  std::vector<std::string> opened;  // addresses passed on, in order
  bool open(const std::string& url);
};

}  // namespace eng
