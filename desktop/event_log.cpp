/*
 * Writes events as JSON lines and wraps the audio and the host so that their calls are reported on
 * the way through. EventLog::write starts a JsonLine with the common fields, lets the caller's
 * fill function add its own, and puts the finished line in the file. The wrappers hold a reference
 * to a shared EventLog and still forward each call when no file is open. The log must outlive them
 * and the methods EventHost hands out.
 */
#include "desktop/event_log.h"

#include <cmath>

#include "desktop/script.h"

namespace desktop {

void JsonLine::key(const char* k) {
  // body_ starts as "{", so a size of 1 means no field has been added and no comma is due.
  if (body_.size() > 1) body_ += ',';
  body_ += quote(k);
  body_ += ':';
}

JsonLine& JsonLine::add(const char* k, const std::string& text) {
  key(k);
  body_ += quote(text);
  return *this;
}

JsonLine& JsonLine::add(const char* k, double number) {
  key(k);
  // JSON has no NaN or infinity.
  body_ += std::isfinite(number) ? exact(number) : "null";
  return *this;
}

// Kept apart from the double version: 0.1f widened to double is 0.10000000149011612, no longer the
// short 0.1.
JsonLine& JsonLine::add(const char* k, float number) {
  key(k);
  body_ += std::isfinite(number) ? exact(number) : "null";
  return *this;
}

JsonLine& JsonLine::add(const char* k, std::int64_t number) {
  key(k);
  body_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::add(const char* k, bool flag) {
  key(k);
  body_ += flag ? "true" : "false";
  return *this;
}

// The text goes in unquoted, so it must already be one complete JSON value, such as a list or the
// result of value().
JsonLine& JsonLine::add_raw(const char* k, const std::string& json) {
  key(k);
  body_ += json;
  return *this;
}

std::string JsonLine::quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonLine::value(const host::Value& v) {
  if (const auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* s = std::get_if<std::string>(&v)) return quote(*s);
  // A value that is not an int, bool or string is written as null.
  return "null";
}

EventLog::~EventLog() { close(); }

bool EventLog::open(const std::string& path) {
  // A file still open is closed first, so its handle does not leak. Mode "w" then empties whatever
  // the new path held.
  close();
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void EventLog::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void EventLog::write(const char* kind, const std::function<void(JsonLine&)>& fill) {
  // Without a file fill is not called either, so callers need no check of their own and pay little
  // when events are off.
  if (!file_) return;
  const std::uint64_t step = clock_ ? clock_() : 0;
  JsonLine j;
  // Time is counted in steps at 60 a second, not read from a clock: step 90 gives t 1.5.
  j.add("step", step).add("t", static_cast<double>(step) / 60.0).add("kind", kind);
  if (fill) fill(j);
  std::string line = j.str();
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
}

void EventAudio::play_music(const std::string& file, bool loop) {
  log_.write("music", [&](JsonLine& j) { j.add("file", file).add("loop", loop); });
  inner_->play_music(file, loop);
}

void EventAudio::set_music_volume(float v) {
  log_.write("volume", [&](JsonLine& j) { j.add("target", "music").add("value", v); });
  inner_->set_music_volume(v);
}

std::uint32_t EventAudio::play_effect(const std::string& file, bool loop, float pitch, float pan,
                                      float gain) {
  // The real audio goes first here, unlike in the other calls, because the event needs the id it
  // returns. That id ties a later "stop" event to this sound.
  const std::uint32_t id = inner_->play_effect(file, loop, pitch, pan, gain);
  log_.write("sound", [&](JsonLine& j) { j.add("file", file).add("loop", loop).add("id", id); });
  return id;
}

void EventAudio::stop_effect(std::uint32_t id) {
  log_.write("stop", [&](JsonLine& j) { j.add("id", id); });
  inner_->stop_effect(id);
}

void EventAudio::stop_all_effects() {
  log_.write("stop", [&](JsonLine& j) { j.add("all", true); });
  inner_->stop_all_effects();
}

void EventAudio::set_effects_volume(float v) {
  log_.write("volume", [&](JsonLine& j) { j.add("target", "effects").add("value", v); });
  inner_->set_effects_volume(v);
}

std::optional<host::Method> EventHost::find(const std::string& class_path, const std::string& method,
                                            const std::string& signature) {
  auto found = inner_.find(class_path, method, signature);
  if (!found) {
    // A failed lookup is logged at once, since no call will follow; a successful one is logged
    // only when the method is called.
    log_.write("host",
               [&](JsonLine& j) { j.add("method", method).add_raw("args", "[]").add("missing", true); });
    return std::nullopt;
  }
  host::Method real = std::move(*found);
  // The returned method captures the log's address and copies of the rest, so it does not depend
  // on this EventHost staying alive.
  EventLog* log = &log_;
  return host::Method([real, log, method](const std::vector<host::Value>& args) {
    host::Value result = real(args);
    // Written after the call so the result can be included; events the call itself causes
    // therefore come earlier in the file.
    log->write("host", [&](JsonLine& j) {
      std::string list = "[";
      for (std::size_t i = 0; i < args.size(); ++i) list += (i ? "," : "") + JsonLine::value(args[i]);
      j.add("method", method).add_raw("args", list + "]").add_raw("result", JsonLine::value(result));
    });
    return result;
  });
}

}  // namespace desktop
