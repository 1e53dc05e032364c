#pragma once
// Audio through the page's Web Audio (web/tobrella_library.js): the browser decodes the MP3s;
// effects keep the desktop's ids, gain and balance. The page holds every sound back until the
// child's first touch (browsers allow sound only after one) and pauses while it is hidden.
#include <cstdint>
#include <string>

#include "engine/platform/audio.h"

namespace eng {

class WebAudio : public Audio {
 public:
  void set_files(const FileSource* files) override { files_ = files; }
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
  const FileSource* files_ = nullptr;
  float music_volume_ = 1.0f;
  float effects_volume_ = 1.0f;
  std::uint32_t next_id_ = 1;
};

}  // namespace eng
