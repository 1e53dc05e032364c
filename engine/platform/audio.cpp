/*
 * Writes what it is asked to play into public fields, so a test can read it back. Effects are only
 * appended here and a stop marks the entry instead of removing it, so the list keeps the order of
 * play.
 */
#include "engine/platform/audio.h"

namespace eng {

void RecordingAudio::play_music(const std::string& file, bool loop) {
  music = file;
  music_loop = loop;
}

std::uint32_t RecordingAudio::play_effect(const std::string& file, bool loop, float pitch, float pan,
                                          float gain) {
  Played p;
  p.file = file;
  p.loop = loop;
  p.pitch = pitch;
  p.pan = pan;
  p.gain = gain;
  p.id = next_id_++;
  if (next_id_ == 0) next_id_ = 1;  // ids are never 0, even after wrapping
  p.time = (clock ? clock() : 0.0);
  effects.push_back(std::move(p));
  return effects.back().id;
}

void RecordingAudio::stop_effect(std::uint32_t id) {
  if (id == 0) return;
  for (auto& p : effects) {
    // An entry already marked is passed over, so stopping the same id twice logs it once.
    if (p.id == id && !p.stopped) {
      p.stopped = true;
      stopped_log.push_back(p.file);
      return;
    }
  }
}

void RecordingAudio::stop_all_effects() {
  // One-shot effects are short and taken as finished; only loops were still audible.
  for (auto& p : effects) {
    if (!p.stopped && p.loop) stopped_log.push_back(p.file);
    p.stopped = true;
  }
}

std::vector<std::string> RecordingAudio::looping() const {
  std::vector<std::string> out;
  for (const auto& p : effects) {
    // One-shots are left out even when unmarked, since nothing here records that they ended.
    if (p.loop && !p.stopped) out.push_back(p.file);
  }
  return out;
}

std::vector<std::string> RecordingAudio::effect_files() const {
  std::vector<std::string> out;
  out.reserve(effects.size());
  for (const auto& p : effects) out.push_back(p.file);
  return out;
}

}  // namespace eng
