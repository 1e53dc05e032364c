#pragma once
// Opening a web page in the desktop's browser.
#include <string>
#include <vector>

namespace desktop {

// The command that opens `address`: xdg-open, or else gio open, found on `path` (a PATH-style
// list of folders), with the address as its one argument. Empty when neither is there.
std::vector<std::string> browser_command(const std::string& address, const std::string& path);

// Opens an http or https address: runs the command above directly (no shell), without waiting
// for it. Anything else, or no opener on PATH, is logged and nothing runs.
bool open_in_browser(const std::string& address);

}  // namespace desktop
