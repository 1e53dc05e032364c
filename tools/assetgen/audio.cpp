/*
 * Turns catalogue entries into sound files by running outside tools, text2wave or espeak-ng for
 * speech and sox for the rest. An effect is looked up in a table of recipes; its pieces are
 * rendered to WAV files in the temporary folder, and join_and_encode strings them together,
 * applies the closing effects and writes the output. Voices share that last step with a single
 * part, while music renders melody and chords apart and mixes them itself. Each step reads files
 * left by the one before, so a failed sox run ends the work and its error is returned.
 */
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "spawn.h"

namespace assetgen {
namespace {

using Args = std::vector<std::string>;

// One piece of an effect: sox arguments that follow "-n -r R -c 1 piece.wav".
struct Piece {
  Args synth;
};

// An effect is pieces played one after another, then `post` applied to the joined sound.
struct Recipe {
  std::vector<Piece> pieces;
  // Empty when the joined sound needs nothing but the final level that join_and_encode sets.
  Args post;
};

// Three decimals: 0.07 becomes "0.070", and the shortest fade in the table above zero, 0.001 s,
// still survives.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// An empty freq is left out, as the noise waves are given no pitch. The extra effects follow the
// synth words, so sox runs them on the finished tone and before a fade added later.
Piece tone(double dur, const std::string& wave, const std::string& freq, Args extra = {}) {
  Piece p;
  p.synth = {"synth", num(dur), wave};
  if (!freq.empty()) p.synth.push_back(freq);
  p.synth.insert(p.synth.end(), extra.begin(), extra.end());
  return p;
}

// With -n sox reads an endless silent input, and trim cuts a stretch of this length from it.
Piece silence(double dur) { return Piece{{"trim", "0", num(dur)}}; }

// sox wants fade-in, stop time, fade-out, which is not the order of the parameters here. dur has
// to match the length of the tone, because the fade-out ends at that time.
Piece fade(Piece p, double in, double out, double dur) {
  p.synth.insert(p.synth.end(), {"fade", "q", num(in), num(dur), num(out)});
  return p;
}

// Notes of a major scale around middle C, by name, for chimes and tunes.
double note_hz(const std::string& n) {
  // Half steps from A, the 440 Hz reference; C lies 9 below the A of its own octave.
  static const std::map<char, int> semis = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                            {'G', -2}, {'A', 0},  {'B', 2}};
  // A name that is too short or starts with another letter falls back to 440 Hz instead of
  // failing.
  if (n.size() < 2 || !semis.count(n[0])) return 440.0;
  int s = semis.at(n[0]);
  size_t i = 1;
  if (n[i] == '#') {
    ++s;
    ++i;
  }
  int octave = std::atoi(n.c_str() + i);
  // Octaves are 12 half steps each, counted from octave 4. C5 gives -9 + 12 = 3, so 440 *
  // 2^(3/12), about 523 Hz.
  s += (octave - 4) * 12;
  return 440.0 * std::pow(2.0, s / 12.0);
}

// The fade-out takes the last 80% of the note, so notes joined end to end meet near silence and do
// not click.
Piece pluck(const std::string& note, double dur, double gain_db = -6) {
  return Piece{{"synth", num(dur), "pluck", num(note_hz(note)), "fade", "q", "0.005", num(dur),
                num(dur * 0.8), "gain", num(gain_db)}};
}

// Three sines make three channels: the note, a little over its octave, and three times its pitch.
// remix 1-3 folds them into one, and the fade over 90% of the length lets the sound ring away.
Piece bell(const std::string& note, double dur) {
  double f = note_hz(note);
  return Piece{{"synth", num(dur), "sine", num(f), "sine", num(f * 2.01), "sine", num(f * 3.0), "remix",
                "1-3", "fade", "q", "0.003", num(dur), num(dur * 0.9), "gain", "-8"}};
}

// The table that synth= picks from. Where a tone is faded, its length stands in the line twice,
// once for synth and once as the fade's stop, and both must be changed together. A frequency such
// as 1100-700 is a sweep from the first pitch to the second.
std::map<std::string, Recipe> recipes() {
  std::map<std::string, Recipe> r;
  r["tap"] = {{fade(tone(0.07, "sine", "1100-700"), 0.002, 0.05, 0.07)}, {"gain", "-3"}};
  r["pop"] = {{fade(tone(0.09, "sine", "300-1400"), 0.002, 0.06, 0.09)}, {"gain", "-2"}};
  r["bubble"] = {{fade(tone(0.06, "sine", "500-1800"), 0.001, 0.04, 0.06), silence(0.02),
                  fade(tone(0.05, "sine", "700-2000"), 0.001, 0.04, 0.05)},
                 {"gain", "-4"}};
  r["boing"] = {{fade(tone(0.25, "sine", "300-900", {"tremolo", "18", "40"}), 0.005, 0.15, 0.25)},
                {"gain", "-4"}};
  r["whoosh_in"] = {{fade(tone(0.35, "pinknoise", "", {"sinc", "400-3000"}), 0.25, 0.08, 0.35)},
                    {"gain", "-6"}};
  r["whoosh_out"] = {{fade(tone(0.35, "pinknoise", "", {"sinc", "300-2000"}), 0.05, 0.28, 0.35)},
                     {"gain", "-6"}};
  r["swish"] = {{fade(tone(0.25, "whitenoise", "", {"sinc", "2000-8000"}), 0.1, 0.12, 0.25)},
                {"gain", "-10"}};
  r["sparkle"] = {{bell("C6", 0.12), bell("E6", 0.12), bell("G6", 0.12), bell("C7", 0.5)}, {"reverb", "40"}};
  r["chime"] = {{bell("G5", 0.15), bell("C6", 0.6)}, {"reverb", "30"}};
  r["fanfare"] = {{pluck("C5", 0.15), pluck("E5", 0.15), pluck("G5", 0.15), pluck("C6", 0.6)},
                  {"reverb", "30"}};
  r["ding"] = {{bell("E6", 0.9)}, {}};
  r["wrong"] = {{fade(tone(0.18, "square", "220", {"gain", "-14"}), 0.005, 0.05, 0.18), silence(0.04),
                 fade(tone(0.3, "square", "180", {"gain", "-14"}), 0.005, 0.2, 0.3)},
                {}};
  r["alarm"] = {{fade(tone(0.08, "square", "1320", {"gain", "-12"}), 0.002, 0.02, 0.08), silence(0.04),
                 fade(tone(0.08, "square", "1320", {"gain", "-12"}), 0.002, 0.02, 0.08), silence(0.12)},
                {}};
  r["horn"] = {{fade(Piece{{"synth", "0.45", "sawtooth", "349", "sawtooth", "440", "remix", "1-2", "lowpass",
                            "1500", "gain", "-10"}},
                     0.02, 0.1, 0.45)},
               {}};
  r["water"] = {{fade(tone(1.6, "brownnoise", "", {"tremolo", "9", "60", "highpass", "300"}), 0.2, 0.5, 1.6)},
                {"gain", "-4"}};
  r["flush"] = {{fade(tone(2.2, "pinknoise", "", {"sinc", "200-2500", "tremolo", "5", "50"}), 0.1, 1.2, 2.2)},
                {"gain", "-4"}};
  r["shower"] = {
      {fade(tone(1.2, "whitenoise", "", {"sinc", "1500-9000", "tremolo", "25", "30"}), 0.1, 0.4, 1.2)},
      {"gain", "-9"}};
  r["pour"] = {{fade(tone(1.5, "brownnoise", "", {"highpass", "500", "tremolo", "14", "70"}), 0.1, 0.4, 1.5)},
               {"gain", "-4"}};
  r["drip"] = {{fade(tone(0.08, "sine", "900-2200"), 0.002, 0.05, 0.08)}, {"reverb", "30", "gain", "-3"}};
  r["scrub"] = {
      {fade(tone(0.6, "pinknoise", "", {"sinc", "800-5000", "tremolo", "16", "80"}), 0.05, 0.2, 0.6)},
      {"gain", "-8"}};
  r["squish"] = {
      {fade(tone(0.35, "brownnoise", "", {"sinc", "300-2500", "tremolo", "22", "70"}), 0.03, 0.15, 0.35)},
      {"gain", "-6"}};
  r["crash"] = {{fade(tone(0.9, "whitenoise", "", {"lowpass", "3000"}), 0.0, 0.8, 0.9),
                 fade(tone(0.3, "brownnoise", ""), 0.0, 0.25, 0.3)},
                {"gain", "-3"}};
  r["glass"] = {{fade(tone(0.15, "whitenoise", "", {"highpass", "3000"}), 0.0, 0.12, 0.15), bell("A6", 0.15),
                 bell("E7", 0.12), bell("C7", 0.3)},
                {"gain", "-3"}};
  r["thud"] = {{fade(tone(0.2, "sine", "140-60", {"gain", "-2"}), 0.002, 0.15, 0.2)}, {}};
  r["door"] = {{fade(tone(0.25, "brownnoise", "", {"lowpass", "600"}), 0.01, 0.2, 0.25),
                fade(tone(0.12, "sine", "120-70"), 0.002, 0.1, 0.12)},
               {"gain", "-2"}};
  r["zip"] = {
      {fade(tone(0.4, "whitenoise", "", {"sinc", "2000-6000", "tremolo", "40", "90"}), 0.02, 0.05, 0.4)},
      {"gain", "-8"}};
  r["crunch"] = {{fade(tone(0.08, "whitenoise", "", {"sinc", "1000-6000"}), 0.0, 0.06, 0.08), silence(0.05),
                  fade(tone(0.07, "whitenoise", "", {"sinc", "800-5000"}), 0.0, 0.05, 0.07), silence(0.05),
                  fade(tone(0.08, "whitenoise", "", {"sinc", "1000-6000"}), 0.0, 0.06, 0.08)},
                 {"gain", "-5"}};
  r["gulp"] = {{fade(tone(0.16, "sine", "420-180"), 0.01, 0.08, 0.16), silence(0.12),
                fade(tone(0.16, "sine", "400-170"), 0.01, 0.08, 0.16)},
               {"gain", "-3"}};
  r["sizzle"] = {
      {fade(tone(1.5, "whitenoise", "", {"highpass", "4000", "tremolo", "30", "40"}), 0.2, 0.4, 1.5)},
      {"gain", "-12"}};
  r["hum"] = {{fade(Piece{{"synth", "1.5", "sawtooth", "110", "sine", "220", "remix", "1-2", "lowpass", "800",
                           "tremolo", "6", "30", "gain", "-14"}},
                    0.1, 0.3, 1.5)},
              {}};
  // Each half is 0.03 s of sound and 0.47 s of silence, so one pass lasts exactly a second and
  // repeats stay on the beat.
  r["tick"] = {{fade(tone(0.03, "square", "2000", {"gain", "-16"}), 0.0, 0.02, 0.03), silence(0.47),
                fade(tone(0.03, "square", "1600", {"gain", "-16"}), 0.0, 0.02, 0.03), silence(0.47)},
               {}};
  // In 2 s the two waves complete 124 and 128 cycles, and there is no fade at either end, so the
  // sound does not dip where a repeat begins.
  r["engine"] = {{Piece{{"synth", "2.0", "sawtooth", "62", "sawtooth", "64", "remix", "1-2", "lowpass", "400",
                         "tremolo", "11", "40", "gain", "-8"}}},
                 {}};
  r["blender"] = {{Piece{{"synth", "2.0", "sawtooth", "180", "pinknoise", "remix", "1-2", "lowpass", "2000",
                          "tremolo", "30", "40", "gain", "-12"}}},
                  {}};
  r["slice"] = {{fade(tone(0.12, "whitenoise", "", {"sinc", "3000-9000"}), 0.01, 0.1, 0.12)}, {"gain", "-8"}};
  r["zap"] = {{fade(tone(0.18, "square", "1800-200", {"gain", "-14"}), 0.002, 0.1, 0.18)}, {}};
  r["scribble"] = {
      {fade(tone(0.9, "pinknoise", "", {"sinc", "2000-7000", "tremolo", "9", "90"}), 0.05, 0.2, 0.9)},
      {"gain", "-12"}};
  r["clink"] = {{bell("A6", 0.2), bell("E6", 0.3)}, {}};
  // Three groups of three notes, each ending on a long one; the lengths add up to 4.3 s before the
  // reverb.
  r["music_box"] = {{pluck("E5", 0.35, -8), pluck("G5", 0.35, -8), pluck("C6", 0.7, -8),
                     pluck("G5", 0.35, -8), pluck("E5", 0.35, -8), pluck("D5", 0.7, -8),
                     pluck("C5", 0.35, -8), pluck("E5", 0.35, -8), pluck("G5", 0.8, -8)},
                    {"reverb", "50"}};
  return r;
}

// Built on first use and kept for the whole run, so references into the table, like the one
// make_effect holds, stay valid.
const std::map<std::string, Recipe>& all_recipes() {
  static const auto r = recipes();
  return r;
}

// Shared by all pieces of an effect or tune, since sox refuses to join inputs whose rates differ.
const char* kRate = "44100";

// Several inputs are played one after another. norm comes last and sets the peak to -2 dB, so a
// gain in post does not decide how loud the file ends up; gains inside the pieces still set their
// balance. Returns an empty string on success.
std::string join_and_encode(const std::vector<std::string>& parts, const Args& post, const std::string& out,
                            const std::string& tmp) {
  // -R makes sox start its random numbers from a fixed seed, so noise comes out the same in each
  // run.
  Args cmd = {"sox", "-R"};
  if (parts.size() == 1) {
    cmd.push_back(parts[0]);
  } else {
    cmd.insert(cmd.end(), parts.begin(), parts.end());
  }
  cmd.insert(cmd.end(), {"-r", kRate, "-c", "1", out});
  cmd.insert(cmd.end(), post.begin(), post.end());
  cmd.insert(cmd.end(), {"norm", "-2"});
  auto r = run_tool(cmd, tmp + "/sox.log");
  return r.ok ? "" : r.error;
}

}  // namespace

bool known_effect(const std::string& synth) { return all_recipes().count(synth) > 0; }

std::string make_voice(const Entry& e, const std::string& out, const std::string& tmp) {
  std::string text = e.get("say");
  if (text.empty()) return "voice " + e.name + " has no say=";
  std::string raw = tmp + "/voice.wav";
  // pitch= and speed= are written on espeak-ng's scales (0-99, default 85; words a minute,
  // default 140); the same numbers steer the recorded voice: each pitch step above 85 raises it
  // a further 20 cents over the 3 semitones every voice gets, and speed is the tempo.
  const double pitch = e.num("pitch", 85), speed = e.num("speed", 140);
  // In cents. Pitch 85 gives 300 and pitch 95 gives 300 + 10 * 20 = 500; shift= replaces the whole
  // sum.
  const double shift = e.has("shift") ? e.num("shift", 300) : 300 + (pitch - 85) * 20;
  // Speed 140 gives 1.08 and speed 70 gives 0.54; the clamp holds extreme values between half and
  // double tempo.
  const double tempo = std::clamp(speed / 140 * 1.08, 0.5, 2.0);

  // Festival's HTS voice, recorded from a real speaker, sounds far less robotic than a formant
  // synthesizer; raised and a little quicker it reads as a cheerful young voice.
  std::string text_file = tmp + "/voice.txt";
  {
    std::FILE* f = std::fopen(text_file.c_str(), "wb");
    if (!f) return "cannot write " + text_file;
    std::fputs(text.c_str(), f);
    // Closed before text2wave starts, so the whole text is on disk when it reads the file.
    std::fclose(f);
  }
  auto r = run_tool({"text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", raw, text_file},
                    tmp + "/festival.log");
  Args post;
  if (r.ok) {
    // The voice starts after a short silence: trim it so the praise follows the tap at once.
    post = {"silence",  "1",        "0.02", "0.5%",   "pitch", num(shift), "tempo",
            num(tempo), "highpass", "120",  "treble", "3",     "reverb",   "15"};
  } else {
    std::fprintf(stderr, "assetgen: %s: Festival's voice is missing (%s); speaking with espeak-ng\n",
                 e.name.c_str(), r.error.c_str());
    Args speak = {"espeak-ng",
                  "-v",
                  e.get("voice", "en-us+f4"),
                  "-p",
                  std::to_string(static_cast<int>(pitch)),
                  "-s",
                  std::to_string(static_cast<int>(speed)),
                  "-a",
                  "160",
                  "-w",
                  raw,
                  text};
    r = run_tool(speak, tmp + "/espeak.log");
    if (!r.ok) return r.error;
    // espeak-ng was already told the speed, so no tempo effect follows here; applying both would
    // change the pace twice. The shift still comes on top of its own pitch setting.
    post = {"pitch", num(shift), "highpass", "120", "reverb", "15"};
  }
  return join_and_encode({raw}, post, out, tmp);
}

// The pieces are rendered once. repeat= just lists the same files again for the join, so more
// repeats cost no further piece runs.
std::string make_effect(const Entry& e, const std::string& out, const std::string& tmp) {
  std::string synth = e.get("synth");
  auto it = all_recipes().find(synth);
  if (it == all_recipes().end()) return "unknown synth '" + synth + "' for " + e.name;
  const Recipe& rec = it->second;
  // Values below 1 count as one play, and a fraction is cut off: 2.7 plays twice.
  int repeat = std::max(1, static_cast<int>(e.num("repeat", 1)));
  std::vector<std::string> parts;
  int idx = 0;
  for (const auto& p : rec.pieces) {
    // The numbered names are the same for each effect, so two effects must not be made in one tmp
    // folder at the same time.
    std::string piece = tmp + "/piece" + std::to_string(idx++) + ".wav";
    Args cmd = {"sox", "-R", "-n", "-r", kRate, "-c", "1", piece};
    cmd.insert(cmd.end(), p.synth.begin(), p.synth.end());
    auto r = run_tool(cmd, tmp + "/sox.log");
    if (!r.ok) return r.error + " (" + e.name + ")";
    parts.push_back(piece);
  }
  std::vector<std::string> all;
  for (int i = 0; i < repeat; ++i) all.insert(all.end(), parts.begin(), parts.end());
  Args post = rec.post;
  // speed goes in front, so the recipe's reverb is added to the altered sound and is not itself
  // sped up.
  if (e.has("speed")) post.insert(post.begin(), {"speed", e.get("speed")});
  return join_and_encode(all, post, out, tmp);
}

std::string make_music(const Entry& e, const std::string& out, const std::string& tmp) {
  // A slow, gentle loop: plucked melody over soft sine chords, 16 beats at 96 bpm.
  const double beat = 60.0 / e.num("bpm", 96);
  const char* melody[] = {"E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5",
                          "E5", "G5", "C6", "A5", "G5", "E5", "D5", "C5"};
  // One chord for each four melody notes. At 96 bpm a beat is 60 / 96 = 0.625 s, so 16 notes and 4
  // chords of 4 beats both last 10 s and end together in the mix.
  const char* chords[][3] = {{"C4", "E4", "G4"}, {"A3", "C4", "E4"}, {"F3", "A3", "C4"}, {"G3", "B3", "D4"}};
  std::vector<std::string> mel, bass;
  for (int i = 0; i < 16; ++i) {
    std::string f = tmp + "/m" + std::to_string(i) + ".wav";
    Piece p = pluck(melody[i], beat, -4);
    Args cmd = {"sox", "-R", "-n", "-r", kRate, "-c", "1", f};
    cmd.insert(cmd.end(), p.synth.begin(), p.synth.end());
    auto r = run_tool(cmd, tmp + "/sox.log");
    if (!r.ok) return r.error;
    mel.push_back(f);
  }
  for (int c = 0; c < 4; ++c) {
    std::string f = tmp + "/c" + std::to_string(c) + ".wav";
    double d = beat * 4;
    Args cmd = {"sox", "-R", "-n", "-r", kRate, "-c", "1", f, "synth", num(d)};
    // Each note becomes a channel of its own; the remix 1-3 below folds the three into one.
    for (auto* n : chords[c]) cmd.insert(cmd.end(), {"sine", num(note_hz(n))});
    cmd.insert(cmd.end(), {"remix", "1-3", "fade", "q", "0.3", num(d), "0.6", "gain", "-16"});
    auto r = run_tool(cmd, tmp + "/sox.log");
    if (!r.ok) return r.error;
    bass.push_back(f);
  }
  std::string mel_all = tmp + "/melody.wav", bass_all = tmp + "/chords.wav";
  Args a = {"sox", "-R"};
  a.insert(a.end(), mel.begin(), mel.end());
  a.push_back(mel_all);
  Args b = {"sox", "-R"};
  b.insert(b.end(), bass.begin(), bass.end());
  b.push_back(bass_all);
  // Joins the notes into one line and the chords into another, as the mix needs two inputs of full
  // length that play at once.
  for (auto* cmd : {&a, &b}) {
    auto r = run_tool(*cmd, tmp + "/sox.log");
    if (!r.ok) return r.error;
  }
  // -m lays the two lines over each other instead of joining them. The peak ends at -3 dB, 1 dB
  // under that of voices and effects.
  Args mix = {"sox", "-R", "-m", mel_all,  bass_all, "-r",   kRate,
              "-c",  "1",  out,  "reverb", "40",     "norm", "-3"};
  auto r = run_tool(mix, tmp + "/sox.log");
  return r.ok ? "" : r.error;
}

}  // namespace assetgen
