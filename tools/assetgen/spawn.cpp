/*
 * Runs one child process to completion: posix_spawnp starts it with redirected streams, waitpid
 * blocks until it ends, and a failed start, wait or exit status comes back as text in RunResult.
 */
#include "spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace assetgen {

RunResult run_tool(const std::vector<std::string>& argv, const std::string& log_path) {
  RunResult r;
  if (argv.empty()) {
    r.error = "empty command";
    return r;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const char* out = log_path.empty() ? "/dev/null" : log_path.c_str();
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order added, so descriptor 1 is already the log here and both streams share
  // one file offset instead of overwriting each other.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The error number is the return value itself, not errno.
  if (rc != 0) {
    r.error = argv[0] + ": cannot start (" + std::strerror(rc) + ")";
    return r;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      r.error = argv[0] + ": wait failed";
      return r;
    }
  }
  // A child killed by a signal has no exit code and is reported as status -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    r.ok = true;
  } else {
    r.error =
        argv[0] + " failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  }
  return r;
}

}  // namespace assetgen
