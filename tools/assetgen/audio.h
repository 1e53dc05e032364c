#pragma once
// Spoken lines (espeak-ng), synthesized effects and the music loop (sox). Files named .mp3 are
// real MP3 streams (sox writes them through LAME); .wav names get plain PCM WAV.
#include <string>

#include "catalogue.h"

namespace assetgen {

// Writes `out_path`; temporary files go to `tmp_dir`, which the caller owns. Empty on success,
// else the reason.
std::string make_voice(const Entry& e, const std::string& out_path, const std::string& tmp_dir);
std::string make_effect(const Entry& e, const std::string& out_path, const std::string& tmp_dir);
std::string make_music(const Entry& e, const std::string& out_path, const std::string& tmp_dir);

bool known_effect(const std::string& synth);

}  // namespace assetgen
