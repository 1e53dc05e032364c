#pragma once
// Logging with a tag and a printf-style format. Every line also goes to the registered sinks
// (event logs, tests).
#include <functional>
#include <string>

namespace eng {

void log(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Logs a message only the first time this exact (tag, text) is seen (missing files).
void log_once(const char* tag, const std::string& text);

using LogSink = std::function<void(const std::string& tag, const std::string& text)>;
// Returns an id for remove_log_sink.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);
// Whether lines are also written to stderr (default on).
void set_log_to_stderr(bool on);
// Forget which log_once messages were seen (new engine instance).
void reset_log_once();

}  // namespace eng
