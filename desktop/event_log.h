#pragma once
// The events file: one JSON object a line, {"step":N,"t":SECONDS,"kind":K,...}, written as
// things happen. The taps below report what the audio and the host are asked to do.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/host.h"
#include "engine/platform/audio.h"

namespace desktop {

// Builds one JSON object, fields in the order added.
class JsonLine {
 public:
  JsonLine& add(const char* key, const std::string& text);
  JsonLine& add(const char* key, const char* text) { return add(key, std::string(text)); }
  JsonLine& add(const char* key, double number);
  // Floats are written as the shortest text that reads back as the same float.
  JsonLine& add(const char* key, float number);
  JsonLine& add(const char* key, std::int64_t number);
  JsonLine& add(const char* key, std::uint64_t number) { return add(key, static_cast<std::int64_t>(number)); }
  JsonLine& add(const char* key, int number) { return add(key, static_cast<std::int64_t>(number)); }
  JsonLine& add(const char* key, std::uint32_t number) { return add(key, static_cast<std::int64_t>(number)); }
  JsonLine& add(const char* key, bool flag);
  JsonLine& add_raw(const char* key, const std::string& json);
  std::string str() const { return body_ + "}"; }

  static std::string quote(const std::string& text);
  static std::string value(const host::Value& v);

 private:
  void key(const char* k);
  std::string body_ = "{";
};

class EventLog {
 public:
  // `clock` gives the current step.
  explicit EventLog(std::function<std::uint64_t()> clock) : clock_(std::move(clock)) {}
  ~EventLog();
  // Starts writing to `path`; false if it cannot be opened.
  bool open(const std::string& path);
  bool active() const { return file_ != nullptr; }
  // A line with step, t and kind first; `fill` adds the rest.
  void write(const char* kind, const std::function<void(JsonLine&)>& fill = {});
  void close();

 private:
  std::function<std::uint64_t()> clock_;
  std::FILE* file_ = nullptr;
};

// Passes everything to the real audio and writes "sound", "music", "volume" and "stop" events.
class EventAudio : public eng::Audio {
 public:
  EventAudio(std::unique_ptr<eng::Audio> inner, EventLog& log) : inner_(std::move(inner)), log_(log) {}
  void set_files(const eng::FileSource* files) override { inner_->set_files(files); }
  void play_music(const std::string& file, bool loop) override;
  void set_music_volume(float v) override;
  float music_volume() const override { return inner_->music_volume(); }
  std::uint32_t play_effect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
  void stop_effect(std::uint32_t id) override;
  void stop_all_effects() override;
  void set_effects_volume(float v) override;
  float effects_volume() const override { return inner_->effects_volume(); }
  void pause_all() override { inner_->pause_all(); }
  void resume_all() override { inner_->resume_all(); }

 private:
  std::unique_ptr<eng::Audio> inner_;
  EventLog& log_;
};

// Looks methods up in the real host and writes a "host" event for each call.
class EventHost : public host::Host {
 public:
  EventHost(host::Host& inner, EventLog& log) : inner_(inner), log_(log) {}
  std::optional<host::Method> find(const std::string& class_path, const std::string& method,
                                   const std::string& signature) override;

 private:
  host::Host& inner_;
  EventLog& log_;
};

}  // namespace desktop
