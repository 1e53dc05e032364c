/*
 * Formats a message and hands the finished text to stderr, if that is on, and then to the sinks in
 * the order they were added. The shared state is built on first use, so logging needs no setup
 * call.
 */
#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace eng {
namespace {

struct LogState {
  std::vector<std::pair<int, LogSink>> sinks;
  int next_id = 1;
  bool to_stderr = true;
  std::set<std::pair<std::string, std::string>> seen_once;
};

LogState& state() {
  static LogState s;
  return s;
}

void emit(const char* tag, const std::string& text) {
  LogState& s = state();
  const std::string t = tag ? tag : "";
  if (s.to_stderr) std::fprintf(stderr, "[%s] %s\n", t.c_str(), text.c_str());
  // A sink may add or remove sinks (a test tearing itself down); walk a copy.
  auto sinks = s.sinks;
  // Because of the copy, a sink added during this walk first hears the next line, and one removed
  // during it still gets this one.
  for (auto& [id, sink] : sinks) {
    if (sink) sink(t, text);
  }
}

}  // namespace

void log(const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string text;
  if (n < 0) {
    text = fmt;  // a broken format still tells us where it came from
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
  } else {
    // One extra byte holds the terminator and is cut off afterwards: 511 characters fit in
    // `small`, 512 come here.
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, copy);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);
  emit(tag, text);
}

void log_once(const char* tag, const std::string& text) {
  auto key = std::make_pair(std::string(tag ? tag : ""), text);
  // insert reports false for a pair already seen; the same text under another tag is still logged.
  if (!state().seen_once.insert(std::move(key)).second) return;
  emit(tag, text);
}

int add_log_sink(LogSink sink) {
  LogState& s = state();
  // Ids count up and are not reused after a removal.
  int id = s.next_id++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void remove_log_sink(int id) {
  auto& sinks = state().sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->first == id) {
      sinks.erase(it);
      return;
    }
  }
}

void set_log_to_stderr(bool on) { state().to_stderr = on; }

void reset_log_once() { state().seen_once.clear(); }

}  // namespace eng
