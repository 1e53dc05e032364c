/*
 * Resolves sound names to paths through the file source, brings volumes, pitch and balance into
 * range, and hands them to JavaScript functions that do the playing.
 */
#include "engine/backend/web/web_audio.h"

#include <algorithm>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

// In web/tobrella_library.js.
extern "C" {
// The path pointers come from strings local to the callers, so they hold only during the call.
void tb_audio_music(const char* path, int loop, float volume);
void tb_audio_music_volume(float volume);
void tb_audio_effect(std::uint32_t id, const char* path, int loop, float pitch, float pan, float gain);
void tb_audio_stop(std::uint32_t id);
void tb_audio_stop_all();
void tb_audio_effects_volume(float volume);
}

namespace eng {
namespace {

std::string find_sound(const FileSource* files, const std::string& file) {
  if (files) {
    if (auto p = files->path_of(file)) return *p;
  }
  log_once("audio", "sound \"" + file + "\" not found");
  return {};
}

}  // namespace

void WebAudio::play_music(const std::string& file, bool loop) {
  const std::string path = find_sound(files_, file);
  // A sound that is not found sends nothing to the page. The stored volume goes along, so one set
  // before the music starts still counts.
  if (!path.empty()) tb_audio_music(path.c_str(), loop ? 1 : 0, music_volume_);
}

void WebAudio::set_music_volume(float v) {
  music_volume_ = std::clamp(v, 0.0f, 1.0f);
  tb_audio_music_volume(music_volume_);
}

std::uint32_t WebAudio::play_effect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  const std::uint32_t id = next_id_++;
  // After 4294967295 the counter wraps to 0, which stop_effect takes as no effect, so it moves on
  // to 1.
  if (next_id_ == 0) next_id_ = 1;
  const std::string path = find_sound(files_, file);
  if (!path.empty())
    tb_audio_effect(id, path.c_str(), loop ? 1 : 0, std::clamp(pitch, 0.25f, 4.0f),
                    std::clamp(pan, -1.0f, 1.0f), std::clamp(gain, 0.0f, 1.0f));
  // The caller gets an id even when the file was not found.
  return id;
}

void WebAudio::stop_effect(std::uint32_t id) {
  if (id != 0) tb_audio_stop(id);
}

void WebAudio::stop_all_effects() { tb_audio_stop_all(); }

void WebAudio::set_effects_volume(float v) {
  effects_volume_ = std::clamp(v, 0.0f, 1.0f);
  tb_audio_effects_volume(effects_volume_);
}

}  // namespace eng
