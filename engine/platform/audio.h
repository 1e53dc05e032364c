#pragma once
// Audio interface: one looped background music with a volume (never stopped; volume 0 plays
// silently), and sound effects with ids. Ids are never 0; stopping 0 or a finished id is harmless.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class FileSource;

class Audio {
 public:
  virtual ~Audio() = default;
  // Where sounds are read from (the backend passes on the engine's files); null = nowhere.
  virtual void set_files(const FileSource*) {}
  virtual void play_music(const std::string& file, bool loop) = 0;
  virtual void set_music_volume(float v) = 0;
  virtual float music_volume() const = 0;
  virtual std::uint32_t play_effect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f) = 0;
  virtual void stop_effect(std::uint32_t id) = 0;
  virtual void stop_all_effects() = 0;
  virtual void set_effects_volume(float v) = 0;
  virtual float effects_volume() const = 0;
  // The app went to the background: the music and every playing effect hold where they are
  // until resume_all(). Backends that cannot pause ignore it.
  virtual void pause_all() {}
  virtual void resume_all() {}
};

// Records what was asked of it; plays nothing. Used by tests.
class RecordingAudio : public Audio {
 public:
  struct Played {
    std::string file;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    std::uint32_t id = 0;
    double time = 0.0;  // engine time when played
    bool stopped = false;
  };
  std::vector<Played> effects;
  std::string music;
  bool music_loop = false;
  std::vector<std::string> stopped_log;  // stopped by id, and loops ended by stop all

  void play_music(const std::string& file, bool loop) override;
  void set_music_volume(float v) override { music_volume_ = v; }
  float music_volume() const override { return music_volume_; }
  std::uint32_t play_effect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
  void stop_effect(std::uint32_t id) override;
  void stop_all_effects() override;
  void set_effects_volume(float v) override { effects_volume_ = v; }
  float effects_volume() const override { return effects_volume_; }
  void pause_all() override { paused_ = true; }
  void resume_all() override { paused_ = false; }
  bool paused() const { return paused_; }

  // Effects still playing (looped and not stopped).
  std::vector<std::string> looping() const;
  // File names of all effects played so far, in order.
  std::vector<std::string> effect_files() const;

  // Gives the game time stamped on each effect (the engine's clock); unset = 0.
  std::function<double()> clock;

 private:
  float music_volume_ = 1.0f;
  float effects_volume_ = 1.0f;
  bool paused_ = false;
  std::uint32_t next_id_ = 1;
};

}  // namespace eng
