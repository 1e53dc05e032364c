/*
 * Opens a web page by starting a desktop opener as a child process. The address is checked first,
 * then browser_command looks for an opener on PATH, and the command is spawned with the address as
 * a plain argument. A detached thread collects the child's exit status, so the caller gets its
 * answer at once.
 */
#include "desktop/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "engine/platform/log.h"
#include "engine/platform/url.h"

extern char** environ;

namespace desktop {
namespace {

// The first match in PATH order wins: with "/usr/local/bin:/usr/bin" the first folder is tried
// before the second. The result is an absolute path, which posix_spawn needs since it does not
// search PATH; "" means not found.
std::string find_program(const std::string& name, const std::string& path) {
  std::istringstream folders(path);
  for (std::string dir; std::getline(folders, dir, ':');) {
    if (dir.empty() || dir.front() != '/') continue;  // a relative PATH entry would run whatever is here
    const std::string full = dir + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

}  // namespace

std::vector<std::string> browser_command(const std::string& address, const std::string& path) {
  if (std::string p = find_program("xdg-open", path); !p.empty()) return {p, address};
  if (std::string p = find_program("gio", path); !p.empty()) return {p, "open", address};
  return {};
}

bool open_in_browser(const std::string& address) {
  if (!eng::is_web_address(address)) {
    eng::log("url", "not a web address; nothing opened");
    return false;
  }
  const char* env_path = std::getenv("PATH");
  const std::vector<std::string> cmd = browser_command(address, env_path ? env_path : "");
  if (cmd.empty()) {
    eng::log("url", "cannot open %s: neither xdg-open nor gio is installed", address.c_str());
    return false;
  }
  std::vector<char*> argv;
  // These pointers reach into the strings of cmd, so cmd must stay alive and unchanged until the
  // spawn returns.
  for (const std::string& a : cmd) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);  // the game's stdin is not its
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number itself, so the message is made from rc, not errno.
  if (rc != 0) {
    eng::log("url", "cannot open %s: %s failed to start (%s)", address.c_str(), cmd[0].c_str(),
             std::strerror(rc));
    return false;
  }
  eng::log("url", "opening %s with %s", address.c_str(), cmd[0].c_str());
  // Some openers stay until the browser closes: wait for it aside, so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means the opener started, not that a page was shown.
  return true;
}

}  // namespace desktop
