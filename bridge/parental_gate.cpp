/*
 * Puts a question between a request to leave the game and the opening of a page. request() keeps
 * the address, draws the digits and builds the node tree; lifted fingers then reach press(), which
 * collects digits until the entry is full. A right entry closes the gate and calls the opener, a
 * wrong one brings a fresh question or, at the limit, closes the gate. Each way out goes through
 * close(), which drops the tree and the pointers into it. gate_touches_ decides who owns a finger:
 * whoever got its touch-down, gate or engine input, also gets its moves and its lift, even if the
 * gate opens or closes in between.
 */
#include "bridge/parental_gate.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/platform/url.h"
#include "engine/ui/label.h"

namespace {

constexpr const char* kTag = "gate";
constexpr const char* kTextFont = "MyriadPro-Regular.otf";
constexpr const char* kDigitFont = "DC_Number_Text_Bold.ttf";

// Indexed by the digit itself, so the order must stay zero to nine.
constexpr const char* kWords[10] = {"zero", "one", "two",   "three", "four",
                                    "five", "six", "seven", "eight", "nine"};

// Layout, in undistorted units around the screen's centre (a 640 x 1136 box fits every screen).
constexpr float kPanelW = 580.0f;
constexpr float kPanelH = 1010.0f;
constexpr float kTextW = 530.0f;  // widest a line of text may be
constexpr float kKey = 112.0f;
constexpr float kKeyGap = 16.0f;
// Centre of the top key row. Rows lie kKey + kKeyGap = 128 apart, giving centres at 70, -58, -186
// and -314. The last row ends at -370 and the cancel button starts at -398, so a larger key or gap
// soon makes them overlap.
constexpr float kFirstRowY = 70.0f;
constexpr float kCancelY = -440.0f;
constexpr eng::Size kCancelSize{250.0f, 84.0f};

constexpr eng::Color kInk{60, 48, 84};
constexpr eng::Color kPanel{255, 248, 232};
constexpr eng::Color kKeyUp{84, 146, 222};
constexpr eng::Color kKeyDown{40, 92, 170};
constexpr eng::Color kCancelUp{222, 96, 84};
constexpr eng::Color kCancelDown{170, 60, 50};
constexpr eng::Color kWarn{196, 50, 40};

// A plain coloured rectangle the size of its content box.
class Box : public eng::Node {
 public:
  Box(eng::Size size, eng::Color fill, std::uint8_t alpha) : fill_(fill), alpha_(alpha) {
    set_content_size(size);
    set_anchor({0.5f, 0.5f});
  }
  void set_fill(eng::Color c) { fill_ = c; }
  const char* kind() const override { return "GateBox"; }

  void draw_self(eng::DrawList& out, const eng::Affine& world, std::uint8_t opacity,
                 eng::Color) const override {
    const eng::Size s = content_size();
    const eng::Vec2 corners[4] = {{0, 0}, {s.w, 0}, {s.w, s.h}, {0, s.h}};
    // The product is worked out as an int before the division, so it cannot overflow eight bits: a
    // shade of 170 at opacity 128 gives 21760 / 255 = 85.
    const auto a = static_cast<std::uint8_t>(alpha_ * opacity / 255);
    eng::DrawVertex v[4];
    for (int i = 0; i < 4; ++i) {
      const eng::Vec2 p = world.apply(corners[i]);
      v[i] = {p.x, p.y, 0, 0, fill_.r, fill_.g, fill_.b, a};
    }
    out.add_quad("", v);
  }

 private:
  eng::Color fill_;
  std::uint8_t alpha_;
};

// A label no wider than `max_w`: long text is drawn smaller instead of running off the panel.
eng::Label* add_text(eng::Node& parent, const std::string& text, const char* font, float size,
                     eng::Color fill, eng::Vec2 at, float max_w) {
  auto label = eng::Label::make(text, font, size);
  label->set_fill(fill);
  label->set_position(at);
  const float w = label->content_size().w;
  if (w > max_w && w > 0.0f) label->set_scale(max_w / w);
  // The parent owns the label; the pointer handed back is good only as long as the parent's tree
  // lives.
  return parent.add(std::move(label));
}

// For labels whose text changes. The scale is set outright each time, so a short text after a long
// one returns to full size. With a limit of 530, a width of 662.5 gives 0.8.
void fit_width(eng::Label& label, float max_w) {
  const float w = label.content_size().w;
  label.set_scale(w > max_w && w > 0.0f ? max_w / w : 1.0f);
}

}  // namespace

void Open_More_Games_Page(eng::Engine& engine) {
  const std::string address = engine.settings().get_text(kMore_Games_URL_Key);
  if (address.empty()) {
    eng::log("host", "no more-games address set (setting %s)", kMore_Games_URL_Key);
    return;
  }
  engine.url().open(address);
}

// Returns 0 to n - 1 and moves the state on by one step; n must not be 0, since it is the divisor.
// The upper 32 bits of the mixed value are the ones used.
std::uint32_t ParentalGate::Rng::below(std::uint32_t n) {
  // splitmix64: the same numbers on every compiler and standard library.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>((z >> 32) % n);
}

ParentalGate::ParentalGate(eng::Engine& engine, Opener open, std::uint32_t seed, bool enabled)
    : engine_(engine), open_(std::move(open)), rng_{0x5EED0000ull ^ seed}, enabled_(enabled) {}

ParentalGate::~ParentalGate() = default;

// True means the address was taken, not that a page has opened: with the gate on, the opener runs
// later, from press(). With the gate off, the result is the opener's own, or false when there is
// no opener.
bool ParentalGate::request(const std::string& address) {
  if (!eng::is_web_address(address)) {
    eng::log(kTag, "not a web address; nothing opened");
    return false;
  }
  if (!enabled_) return open_ ? open_(address) : false;
  if (showing_) {
    eng::log(kTag, "already asking; %s not opened", address.c_str());
    return false;
  }
  address_ = address;
  wrong_ = 0;
  showing_ = true;
  // Must come before build(), which ends by writing the question and the shuffled digits into the
  // new labels.
  new_question();
  build();
  eng::log(kTag, "parental gate shown before opening %s", address.c_str());
  return true;
}

void ParentalGate::new_question() {
  std::vector<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Fisher-Yates with our own numbers: the same order from the same seed everywhere.
  for (std::uint32_t i = 9; i > 0; --i) std::swap(digits[i], digits[rng_.below(i + 1)]);
  layout_ = digits;
  question_.clear();
  std::vector<int> pool = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Each digit drawn leaves the pool, so a question never repeats one. This also limits kDigits to
  // 10: an eleventh draw would ask for a number below 0 from an empty pool.
  for (int i = 0; i < kDigits; ++i) {
    const std::uint32_t k = rng_.below(static_cast<std::uint32_t>(pool.size()));
    question_.push_back(pool[k]);
    pool.erase(pool.begin() + k);
  }
  entered_.clear();
}

std::string ParentalGate::question_words() const {
  std::string out;
  for (std::size_t i = 0; i < question_.size(); ++i) {
    if (i) out += ", ";
    out += kWords[question_[i]];
  }
  return out;
}

void ParentalGate::build() {
  // Exact fit stretches the design space to the window; the gate undoes the stretch so its keys
  // stay square and everything fits inside the smaller of the two stretches.
  const eng::Size px = engine_.window_pixels();
  const eng::Size design = engine_.design_size();
  float sx = design.w > 0 ? px.w / design.w : 1.0f;
  float sy = design.h > 0 ? px.h / design.h : 1.0f;
  // Written as "not greater than" so that NaN is caught along with zero and negative values; the
  // divisions by sx and sy below need both to be positive.
  if (!(sx > 0.0f) || !(sy > 0.0f)) sx = sy = 1.0f;
  const float s = std::min(sx, sy);

  root_ = std::make_unique<eng::Node>();
  root_->set_position(design.w * 0.5f, design.h * 0.5f);
  // The node's scale cancels the uneven part of the stretch. Example: a 640 x 960 design in a 1280
  // x 2400 window has sx = 2, sy = 2.5 and s = 2, so the root is scaled by 1 and 0.8, and a key
  // ends up 224 pixels both ways.
  root_->set_scale(s / sx, s / sy);
  key_nodes_.clear();
  key_labels_.clear();

  // The shade covers the whole screen, so the game shows dimmed and untouchable beneath.
  const eng::Size visible{design.w * sx / s + 4.0f, design.h * sy / s + 4.0f};
  root_->add(std::make_unique<Box>(visible, eng::kBlack, 170));
  root_->add(std::make_unique<Box>(eng::Size{kPanelW, kPanelH}, kPanel, 255));

  add_text(*root_, "Ask a grown-up", kTextFont, 50.0f, kInk, {0, 430}, kTextW)->set_bold(true);
  add_text(*root_, "Tap the numbers in this order:", kTextFont, 30.0f, kInk, {0, 360}, kTextW);
  words_ = add_text(*root_, " ", kTextFont, 40.0f, kInk, {0, 298}, kTextW);
  words_->set_bold(true);
  entry_ = add_text(*root_, " ", kDigitFont, 44.0f, kInk, {0, 226}, kTextW);
  message_ = add_text(*root_, " ", kTextFont, 26.0f, kWarn, {0, 170}, kTextW);

  for (int cell = 0; cell < 10; ++cell) {
    // Cells 0 to 8 fill three rows of three, with x at -128, 0 and 128. Cell 9 falls in row 3,
    // where 9 % 3 would put it on the left.
    const int row = cell / 3;
    const int col = cell < 9 ? cell % 3 : 1;  // the tenth key sits under the middle column
    const eng::Vec2 at{static_cast<float>(col - 1) * (kKey + kKeyGap),
                       kFirstRowY - static_cast<float>(row) * (kKey + kKeyGap)};
    auto* key = root_->add(std::make_unique<Box>(eng::Size{kKey, kKey}, kKeyUp, 255));
    key->set_position(at);
    key_nodes_.push_back(key);
    key_labels_.push_back(
        add_text(*key, " ", kDigitFont, 64.0f, eng::kWhite, {kKey * 0.5f, kKey * 0.5f}, kKey));
  }
  auto* cancel = root_->add(std::make_unique<Box>(kCancelSize, kCancelUp, 255));
  cancel->set_position(0, kCancelY);
  // Cancel has to go in last: press(), show_pressed() and keys() know it by being the final entry,
  // while the index of each earlier one is also its index in layout_ and key_labels_.
  key_nodes_.push_back(cancel);
  add_text(*cancel, "Cancel", kTextFont, 36.0f, eng::kWhite, {kCancelSize.w * 0.5f, kCancelSize.h * 0.5f},
           kCancelSize.w - 20.0f)
      ->set_bold(true);
  show_entry();
  show_pressed();
}

// Rewrites every changing text from the current state, so it is called after each change to the
// question, the entry or the wrong count. With 7 and 2 entered, the entry line reads "7  2  _  _
// _".
void ParentalGate::show_entry() {
  if (!root_) return;
  words_->set_text(question_words());
  fit_width(*words_, kTextW);
  std::string e;
  for (int i = 0; i < kDigits; ++i) {
    if (i) e += "  ";
    e += i < static_cast<int>(entered_.size()) ? std::to_string(entered_[static_cast<std::size_t>(i)]) : "_";
  }
  entry_->set_text(e);
  for (std::size_t cell = 0; cell < layout_.size() && cell < key_labels_.size(); ++cell)
    key_labels_[cell]->set_text(std::to_string(layout_[cell]));
  if (wrong_ == 0) {
    message_->set_text(" ");
  } else {
    // After the first wrong answer left is 2 and the general text shows; after the second it is 1.
    // Zero is not shown, because press() has closed the gate by then.
    const int left = kWrongAllowed - wrong_;
    message_->set_text(left == 1 ? "Not quite. One try left." : "Not quite. Try again.");
  }
  fit_width(*message_, kTextW);
}

// Works the colours out afresh from all fingers on the gate, so a key held by two fingers stays
// dark until both have lifted.
void ParentalGate::show_pressed() {
  if (!root_) return;
  std::set<int> down;
  for (const auto& [id, p] : gate_touches_)
    if (p.key >= 0) down.insert(p.key);
  for (std::size_t i = 0; i < key_nodes_.size(); ++i) {
    const bool cancel = i + 1 == key_nodes_.size();
    const bool pressed = down.count(static_cast<int>(i)) > 0;
    // The cast holds because build() puts nothing but Box nodes into key_nodes_.
    static_cast<Box*>(key_nodes_[i])
        ->set_fill(cancel ? (pressed ? kCancelDown : kCancelUp) : (pressed ? kKeyDown : kKeyUp));
  }
}

int ParentalGate::key_at(eng::Vec2 p) const {
  if (!root_) return -1;
  // The key boxes are children of root_, so the point must be brought into the root's units before
  // it is compared with them.
  const eng::Vec2 local = root_->to_node(p);
  for (std::size_t i = 0; i < key_nodes_.size(); ++i)
    if (key_nodes_[i]->bounding_box().contains(local)) return static_cast<int>(i);
  return -1;
}

void ParentalGate::press(int key) {
  if (key < 0) return;
  if (key + 1 == static_cast<int>(key_nodes_.size())) {
    close("parental gate cancelled; nothing opened");
    return;
  }
  entered_.push_back(layout_[static_cast<std::size_t>(key)]);
  // Nothing is judged until all the digits are in, so an early mistake is not given away.
  if (static_cast<int>(entered_.size()) < kDigits) {
    show_entry();
    return;
  }
  if (entered_ == question_) {
    // Copied because close() clears address_. Closing first also means the opener runs with the
    // gate already down and the game no longer held.
    const std::string address = address_;
    eng::log(kTag, "parental gate answered; opening %s", address.c_str());
    close(nullptr);
    if (open_) open_(address);
    return;
  }
  ++wrong_;
  eng::log(kTag, "parental gate: wrong answer %d of %d", wrong_, kWrongAllowed);
  if (wrong_ >= kWrongAllowed) {
    close("parental gate closed after three wrong answers; nothing opened");
    return;
  }
  // Also empties the entry and reshuffles the keypad, so show_entry() must follow to bring the
  // labels into line.
  new_question();
  show_entry();
}

void ParentalGate::close(const char* why) {
  if (why) eng::log(kTag, "%s", why);
  showing_ = false;
  address_.clear();
  question_.clear();
  entered_.clear();
  wrong_ = 0;
  // Fingers still on the gate stay its own until they lift, so none of them lands in the game.
  for (auto& [id, p] : gate_touches_) p.key = -1;
  root_.reset();
  key_nodes_.clear();
  key_labels_.clear();
  words_ = entry_ = message_ = nullptr;
}

void ParentalGate::touch_down(int id, eng::Vec2 p) {
  if (!showing_) {
    // A host may reuse a touch id. An old gate entry under the same id would send this finger's
    // moves and lift to the gate, though the game got its start.
    gate_touches_.erase(id);
    game_touches_.insert(id);
    engine_.input().touch_down(id, p);
    return;
  }
  game_touches_.erase(id);
  // Fingers that land beside the keys are recorded too, with -1, so their moves and lift stay out
  // of the game.
  gate_touches_[id] = Press{key_at(p)};
  show_pressed();
}

void ParentalGate::touch_move(int id, eng::Vec2 p) {
  // The test is who owns the finger, not whether the gate shows: a drag begun in the game goes on
  // reaching it beneath the gate.
  auto g = gate_touches_.find(id);
  if (g == gate_touches_.end()) {
    engine_.input().touch_move(id, p);
    return;
  }
  (void)p;  // a key stays pressed while the finger slides about; it counts where it lifts
}

void ParentalGate::touch_up(int id, eng::Vec2 p) {
  auto g = gate_touches_.find(id);
  if (g == gate_touches_.end()) {
    game_touches_.erase(id);
    engine_.input().touch_up(id, p);
    return;
  }
  const int pressed = g->second.key;
  // The finger is taken out before press() and show_pressed(), so its key is drawn as released;
  // the key index was copied first because erasing ends the iterator.
  gate_touches_.erase(g);
  // A key counts when the finger lifts on the key it went down on.
  if (showing_ && pressed >= 0 && key_at(p) == pressed) press(pressed);
  show_pressed();
}

void ParentalGate::touch_cancel(int id) {
  auto g = gate_touches_.find(id);
  if (g == gate_touches_.end()) {
    game_touches_.erase(id);
    engine_.input().touch_cancel(id);
    return;
  }
  // A cancelled touch never presses its key; only the colour is put back.
  gate_touches_.erase(g);
  show_pressed();
}

void ParentalGate::key_released(int code) {
  if (!showing_) {
    engine_.input().key_released(code);
    return;
  }
  // Other keys are swallowed while the gate shows.
  if (code == eng::kKeyBack) close("parental gate cancelled; nothing opened");
}

void ParentalGate::draw(eng::DrawList& out) const {
  if (root_) root_->draw_tree(out, eng::Affine::identity());
}

// Empty while the gate is closed, since close() clears key_nodes_; layout_ keeps its old digits
// but is not read then.
std::vector<ParentalGate::Key> ParentalGate::keys() const {
  std::vector<Key> out;
  for (std::size_t i = 0; i < key_nodes_.size(); ++i) {
    const bool cancel = i + 1 == key_nodes_.size();
    out.push_back({cancel ? "cancel" : std::to_string(layout_[i]), key_nodes_[i]->world_box()});
  }
  return out;
}
