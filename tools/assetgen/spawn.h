#pragma once
// Runs an external tool with an argument vector (never through a shell) and waits for it.
#include <string>
#include <vector>

namespace assetgen {

struct RunResult {
  bool ok = false;
  std::string error;  // what went wrong, for the log
};

// argv[0] is looked up on PATH. Standard output and error go to /dev/null unless `log_path`
// is given, in which case both are written there.
RunResult run_tool(const std::vector<std::string>& argv, const std::string& log_path = "");

}  // namespace assetgen
