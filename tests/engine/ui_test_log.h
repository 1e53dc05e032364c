#pragma once
// Widget tests: collects the log lines written while it is alive (and keeps them off stderr).
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace eng::test {

class LogRecorder {
 public:
  LogRecorder() {
    id_ = add_log_sink(
        [this](const std::string& tag, const std::string& text) { lines.push_back(tag + ": " + text); });
    set_log_to_stderr(false);
  }
  ~LogRecorder() {
    remove_log_sink(id_);
    set_log_to_stderr(true);
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

}  // namespace eng::test
