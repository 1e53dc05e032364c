#pragma once
// Sound through SDL2_mixer: one music stream and effects on mixer channels, each play given an
// id. With no audio device it keeps the volumes and ids and plays nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio.h"

namespace eng {

class SdlAudio : public Audio {
 public:
  // Opens the default audio device; without one the audio stays silent (one log line).
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool has_device() const { return open_; }
  void set_files(const FileSource* files) override;

  void play_music(const std::string& file, bool loop) override;
  void set_music_volume(float v) override;
  float music_volume() const override { return music_volume_; }
  std::uint32_t play_effect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f) override;
  void stop_effect(std::uint32_t id) override;
  void stop_all_effects() override;
  void set_effects_volume(float v) override;
  float effects_volume() const override { return effects_volume_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool open_ = false;
  float music_volume_ = 1.0f;
  float effects_volume_ = 1.0f;
  std::uint32_t next_id_ = 1;
};

// Plays nothing and remembers only the volumes (the headless program, benchmarks).
class SilentAudio : public Audio {
 public:
  void play_music(const std::string&, bool) override {}
  void set_music_volume(float v) override { music_volume_ = v; }
  float music_volume() const override { return music_volume_; }
  std::uint32_t play_effect(const std::string&, bool, float, float, float) override { return next_id_++; }
  void stop_effect(std::uint32_t) override {}
  void stop_all_effects() override {}
  void set_effects_volume(float v) override { effects_volume_ = v; }
  float effects_volume() const override { return effects_volume_; }

 private:
  float music_volume_ = 1.0f;
  float effects_volume_ = 1.0f;
  std::uint32_t next_id_ = 1;
};

}  // namespace eng
