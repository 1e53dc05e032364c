#pragma once
// The parental gate. Anything that leaves the game (the more-games page, the privacy page) waits
// behind a question that a reading grown-up answers at once and a child who cannot read yet does
// not get past by tapping: "Tap the numbers in this order: seven, two, five, nine, one", written in
// words, over a keypad of shuffled digits. A cancel button (or the back key) closes it; three
// wrong answers close it too. Every showing asks a fresh question, and so does every wrong answer.
//
// It belongs to the host, not to the scenes: the scenes ask for a page as they always did, the
// host's opener hands the address to request(), and the host loop then
//   - sends every touch and key through the gate's input calls (touches that begin while it
//     shows stay with the gate; touches the game already had still finish in the game),
//   - runs no game steps while holds_game() is true, so the game stands exactly where it was and
//     its timers keep their remaining time,
//   - draws draw() over the game.
// Nothing here knows the platform: the desktop and the browser hosts use it alike.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/math.h"
#include "engine/core/node.h"

namespace eng {
class Engine;
class Label;
}  // namespace eng

// The setting holding the more-games page's address ("" = no page).
inline constexpr const char* kMore_Games_URL_Key = "More_Games_URL";

// The host's answer to the game's more-games call: opens the configured page through the
// engine's opener (and so through the gate), or writes one log line when none is set.
void Open_More_Games_Page(eng::Engine& engine);

class ParentalGate {
 public:
  // Opens a page for real (the desktop's browser, the page's window.open, a test's recorder).
  using Opener = std::function<bool(const std::string& address)>;

  static constexpr int kDigits = 5;        // numbers asked for
  static constexpr int kWrongAllowed = 3;  // the third wrong answer closes the gate

  ParentalGate(eng::Engine& engine, Opener open, std::uint32_t seed, bool enabled = true);
  ~ParentalGate();
  ParentalGate(const ParentalGate&) = delete;
  ParentalGate& operator=(const ParentalGate&) = delete;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  // The game wants `address` opened. Gate off: opened at once. Gate on: the gate shows and the
  // page opens only after the right answer. Only http and https addresses are taken. While the
  // gate shows, another request is turned down. Returns whether the address was taken.
  bool request(const std::string& address);

  bool showing() const { return showing_; }
  // While true the host runs no game steps.
  bool holds_game() const { return showing_; }

  // ---- input from the host (design units) ----------------------------------------------------
  void touch_down(int id, eng::Vec2 p);
  void touch_move(int id, eng::Vec2 p);
  void touch_up(int id, eng::Vec2 p);
  void touch_cancel(int id);
  void key_released(int code);

  // Draws the gate (nothing when it is closed) over what is already in `out`.
  void draw(eng::DrawList& out) const;

  // ---- what it shows (for tests and the random player) ---------------------------------------
  struct Key {
    std::string name;  // "0" .. "9", or "cancel"
    eng::Rect box;     // on screen, design units
  };
  std::vector<Key> keys() const;
  const std::vector<int>& question() const { return question_; }
  // The words of the question ("seven, two, five, nine, one").
  std::string question_words() const;
  int wrong_answers() const { return wrong_; }
  const std::string& address() const { return address_; }
  // The gate's own nodes (null while closed): the texts are labels, for looking at them.
  const eng::Node* root() const { return root_.get(); }

 private:
  struct Rng {
    std::uint64_t state;
    std::uint32_t below(std::uint32_t n);
  };
  struct Press {
    int key = -1;  // index into keys_, -1 = not on a key
  };

  void new_question();
  void build();
  void close(const char* why);
  void press(int key);
  int key_at(eng::Vec2 p) const;
  void show_pressed();
  void show_entry();

  eng::Engine& engine_;
  Opener open_;
  Rng rng_;
  bool enabled_;
  bool showing_ = false;
  std::string address_;
  std::vector<int> question_;
  std::vector<int> entered_;
  std::vector<int> layout_;  // digit on each keypad cell
  int wrong_ = 0;

  std::set<int> game_touches_;         // touches the game got the start of
  std::map<int, Press> gate_touches_;  // touches that began on the gate

  std::unique_ptr<eng::Node> root_;
  std::vector<eng::Node*> key_nodes_;  // keypad cells in order, then cancel
  std::vector<eng::Label*> key_labels_;
  eng::Label* words_ = nullptr;
  eng::Label* entry_ = nullptr;
  eng::Label* message_ = nullptr;
};
