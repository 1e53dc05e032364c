/*
 * Plays sounds read through the file source: effects are decoded once and cached by name, while
 * one music track streams from bytes held in memory. Each effect that starts is recorded in the
 * slot of its mixer channel with its id and gain. Stopping by id and changing the effects volume
 * both work from those slots. The calls that reach the mixer first check that the device opened,
 * and set_files has to come before the first play for anything to be found.
 */
#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/backend/sdl/sdl_handles.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

constexpr int kChannels = 32;
constexpr int kMaxChannels = 128;

// Rounds to the mixer's 0..128 scale: 0.5 becomes 64.
int to_mix_volume(float v) {
  return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

}  // namespace

struct SdlAudio::Impl {
  const FileSource* files = nullptr;
  // SDL_RWFromConstMem does not copy, so these must stay unchanged until `music` is freed.
  std::string music_bytes;  // SDL_mixer streams the music from these while it plays
  sdl::MusicPtr music;
  std::string music_file;
  std::unordered_map<std::string, sdl::ChunkPtr> chunks;  // null entry = could not be loaded
  // What each mixer channel is playing: the effect id and its own gain.
  struct Slot {
    // 0 means no effect; play_effect never gives it out.
    std::uint32_t id = 0;
    float gain = 1.0f;
  };
  std::vector<Slot> slots;

  // The returned chunk stays owned by the map. `bytes` may go at the end of the call because
  // Mix_LoadWAV_RW decodes the whole sound into memory of its own.
  Mix_Chunk* chunk(const std::string& file) {
    auto it = chunks.find(file);
    if (it != chunks.end()) return it->second.get();
    sdl::ChunkPtr c;
    std::optional<std::string> bytes;
    if (files) bytes = files->read(file);
    if (!bytes) {
      log_once("audio", "sound \"" + file + "\" not found");
    } else {
      c.reset(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
      if (!c) log_once("audio", "sound \"" + file + "\" cannot be read: " + Mix_GetError());
    }
    Mix_Chunk* raw = c.get();
    chunks[file] = std::move(c);
    return raw;
  }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio", "no audio device (%s); sound is off", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio", "no audio device (%s); sound is off", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  // Sized by what the mixer really allocated, so slot n describes channel n.
  impl_->slots.resize(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)));
}

SdlAudio::~SdlAudio() {
  // A constructor that failed has already shut down what it started.
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // Chunks and music are freed while the mixer is still open; after Mix_CloseAudio it would be too
  // late.
  impl_->chunks.clear();
  impl_->music.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::play_music(const std::string& file, bool loop) {
  if (!open_) return;
  // The same track starts again without being read again. After a failed load `music` is null, so
  // the next call tries the file once more.
  if (file != impl_->music_file || !impl_->music) {
    Mix_HaltMusic();
    // The old music goes before its bytes are replaced below, since it reads from them.
    impl_->music.reset();
    impl_->music_file = file;
    std::optional<std::string> bytes;
    if (impl_->files) bytes = impl_->files->read(file);
    if (!bytes) {
      log_once("audio", "music \"" + file + "\" not found");
      return;
    }
    impl_->music_bytes = std::move(*bytes);
    impl_->music.reset(Mix_LoadMUS_RW(
        SDL_RWFromConstMem(impl_->music_bytes.data(), static_cast<int>(impl_->music_bytes.size())), 1));
    if (!impl_->music) {
      log_once("audio", "music \"" + file + "\" cannot be read: " + Mix_GetError());
      return;
    }
  }
  Mix_VolumeMusic(to_mix_volume(music_volume_));
  // For music -1 repeats forever and 1 plays once.
  if (Mix_PlayMusic(impl_->music.get(), loop ? -1 : 1) != 0)
    log_once("audio", std::string("music: ") + Mix_GetError());
}

void SdlAudio::set_files(const FileSource* files) { impl_->files = files; }

void SdlAudio::set_music_volume(float v) {
  music_volume_ = std::clamp(v, 0.0f, 1.0f);
  if (open_) Mix_VolumeMusic(to_mix_volume(music_volume_));
}

std::uint32_t SdlAudio::play_effect(const std::string& file, bool loop, float /*pitch*/, float pan,
                                    float gain) {
  const std::uint32_t id = next_id_++;
  // When the counter wraps round it skips 0.
  if (next_id_ == 0) next_id_ = 1;
  if (!open_) return id;
  Mix_Chunk* c = impl_->chunk(file);
  if (!c) return id;
  // Channel -1 picks a free one. Here the number counts extra repeats, so 0 plays once, unlike the
  // music call.
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  // Doubling goes 32, 64, 128 and then stops; after that a sound that finds no free channel is
  // dropped.
  if (ch < 0 && static_cast<int>(impl_->slots.size()) < kMaxChannels) {
    // Every channel busy: grow the mixer rather than drop a child's sound.
    impl_->slots.resize(
        static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(impl_->slots.size()) * 2)));
    ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  }
  if (ch < 0) {
    log_once("audio", "too many sounds at once; some are dropped");
    return id;
  }
  if (static_cast<std::size_t>(ch) >= impl_->slots.size())
    impl_->slots.resize(static_cast<std::size_t>(ch) + 1);
  // Replaces the record of the sound that had this channel before, so its old id no longer matches
  // anything.
  impl_->slots[static_cast<std::size_t>(ch)] = {id, std::clamp(gain, 0.0f, 1.0f)};
  // A channel keeps the volume of its last sound, so it is set for each play.
  Mix_Volume(ch, to_mix_volume(effects_volume_ * impl_->slots[static_cast<std::size_t>(ch)].gain));
  const float p = std::clamp(pan, -1.0f, 1.0f);
  if (p != 0.0f) {
    // Only the far side gets quieter: pan 0.5 gives left 128 and right 255.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(ch, left, right);
  } else {
    // Full on both sides is how SDL_mixer turns panning off.
    Mix_SetPanning(ch, 255, 255);
  }
  return id;
}

void SdlAudio::stop_effect(std::uint32_t id) {
  // Id 0 would match every slot without an effect.
  if (!open_ || id == 0) return;
  for (std::size_t ch = 0; ch < impl_->slots.size(); ++ch) {
    if (impl_->slots[ch].id == id) {
      // A finished effect's channel may since have gone to another sound: only stop our own.
      if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
      impl_->slots[ch].id = 0;
    }
  }
}

void SdlAudio::stop_all_effects() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& s : impl_->slots) s.id = 0;
}

void SdlAudio::set_effects_volume(float v) {
  effects_volume_ = std::clamp(v, 0.0f, 1.0f);
  if (!open_) return;
  // Each effect keeps its own share: volume 0.5 with gain 0.5 sets the channel to 32 of 128.
  for (std::size_t ch = 0; ch < impl_->slots.size(); ++ch)
    Mix_Volume(static_cast<int>(ch), to_mix_volume(effects_volume_ * impl_->slots[ch].gain));
}

}  // namespace eng
