// The parental gate in front of every page the game opens: the right answer opens the page once,
// anything else opens nothing, a child's random tapping never gets through, and the game under
// it stands still and carries on exactly as if the gate had never been there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bridge/builtin_host.h"
#include "bridge/host.h"
#include "bridge/parental_gate.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/ui/label.h"
#include "screens/MainScreen.h"
#include "soak/monkey.h"
#include "support/driver.h"

namespace {

constexpr const char* kPrivacy = "https://example.org/privacy";
constexpr const char* kGames = "https://example.org/more-games";

Driver::Options With_Addresses(eng::Size device = {640.0f, 1136.0f}) {
  Driver::Options o;
  o.device = device;
  o.before_boot = [](eng::Engine& e) {
    e.settings().set_text("Privacy_URL", kPrivacy);
    e.settings().set_text("More_Games_URL", kGames);
  };
  return o;
}

// The title screen with the gate in front of it, and a host loop as the desktop runs it: every
// finger through the gate, no game step while the gate holds the game.
struct Gated {
  Driver d;
  std::vector<std::string> opened;  // what reached the system opener
  ParentalGate gate;
  int next_id = 1;

  explicit Gated(bool gate_on = true, Driver::Options o = With_Addresses())
      : d(std::move(o)),
        gate(
            d.engine(), [this](const std::string& a) { return opened.push_back(a), true; }, 7, gate_on) {
    d.engine().url().open_impl = [this](const std::string& a) { return gate.request(a); };
    d.start("MainScreen");
  }
  ~Gated() { d.engine().url().open_impl = nullptr; }

  void tick() {
    if (!gate.holds_game()) d.step();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  void tap(eng::Vec2 p) {
    const int id = next_id++;
    gate.touch_down(id, p);
    tick();
    gate.touch_up(id, p);
    tick();
  }
  // A finger on a key of the gate and off it again, with no host tick in between or after.
  void tap_key(const std::string& name) {
    for (const ParentalGate::Key& k : gate.keys()) {
      if (k.name != name) continue;
      const int id = next_id++;
      gate.touch_down(id, k.box.center());
      gate.touch_up(id, k.box.center());
      return;
    }
    ADD_FAILURE() << "no key " << name;
  }
  void answer(const std::vector<int>& digits) {
    for (int digit : digits) tap_key(std::to_string(digit));
  }
  // Any answer but the one asked for.
  std::vector<int> wrong_answer() const {
    std::vector<int> w = gate.question();
    w.back() = (w.back() + 1) % 10;
    return w;
  }
  eng::Vec2 privacy_button() { return d.member(&MainScreen::Privacy_Btn)->world_box().center(); }
  eng::Vec2 more_games_button() { return d.member(&MainScreen::More_Games_Btn)->world_box().center(); }
  // Past the title's first seconds (no touches, buttons still growing), then a tap on the
  // button and its bounce, after which the game asks for the page.
  void press(eng::Vec2 (Gated::*button)()) {
    ticks(240);
    tap((this->*button)());
    for (int i = 0; i < 60 && !gate.showing() && opened.empty(); ++i) tick();
  }
  int logged_count(const std::string& text) const {
    int n = 0;
    for (const auto& l : d.logs()) n += l.text == text;
    return n;
  }
};

}  // namespace

TEST(ParentalGate, TheRightAnswerOpensExactlyOneLinkWithTheConfiguredAddress) {
  struct Case {
    const char* what;
    eng::Vec2 (Gated::*button)();
    const char* address;
  };
  for (const Case& c : {Case{"privacy", &Gated::privacy_button, kPrivacy},
                        Case{"more games", &Gated::more_games_button, kGames}}) {
    SCOPED_TRACE(c.what);
    Gated g;
    // The desktop's own host answers the more-games call (the test host only records it).
    BuiltinHost desktop_host(BuiltinHost::Options{});
    host::install(&desktop_host);
    g.press(c.button);
    ASSERT_TRUE(g.gate.showing());
    EXPECT_EQ(g.gate.address(), c.address);
    EXPECT_TRUE(g.opened.empty()) << "nothing opens before the answer";
    ASSERT_EQ(static_cast<int>(g.gate.question().size()), 5);
    const std::vector<int> q = g.gate.question();
    g.answer({q[0], q[1], q[2], q[3]});
    EXPECT_TRUE(g.opened.empty()) << "four of five numbers open nothing";
    g.tap_key(std::to_string(q[4]));
    EXPECT_FALSE(g.gate.showing());
    EXPECT_EQ(g.opened, std::vector<std::string>{c.address});
    g.ticks(120);
    EXPECT_EQ(g.opened.size(), 1u);
    host::install(&g.d.host());
  }
}

TEST(ParentalGate, CancelBackAndThreeWrongAnswersCloseItAndOpenNothing) {
  struct Case {
    const char* what;
    void (*close)(Gated&);
    const char* log;
  };
  const Case cases[] = {
      {"cancel button", [](Gated& g) { g.tap_key("cancel"); }, "parental gate cancelled; nothing opened"},
      {"back key", [](Gated& g) { g.gate.key_released(eng::kKeyBack); },
       "parental gate cancelled; nothing opened"},
      {"three wrong answers",
       [](Gated& g) {
         for (int i = 0; i < 3; ++i) {
           EXPECT_TRUE(g.gate.showing()) << "still open after " << i << " wrong answers";
           g.answer(g.wrong_answer());
         }
       },
       "parental gate closed after three wrong answers; nothing opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gated g;
    g.press(&Gated::privacy_button);
    ASSERT_TRUE(g.gate.showing());
    c.close(g);
    EXPECT_FALSE(g.gate.showing());
    EXPECT_TRUE(g.opened.empty());
    EXPECT_EQ(g.logged_count(c.log), 1);
    EXPECT_EQ(g.d.top_class(), "MainScreen");
    // The next press asks again: nothing was remembered from the last time.
    g.press(&Gated::privacy_button);
    EXPECT_TRUE(g.gate.showing());
    EXPECT_EQ(g.gate.wrong_answers(), 0);
  }
}

TEST(ParentalGate, AsksAFreshQuestionOverFreshlyShuffledKeysEachTime) {
  Gated g;
  g.press(&Gated::privacy_button);
  std::set<std::vector<int>> questions;
  std::set<std::vector<std::string>> keypads;
  auto note = [&] {
    questions.insert(g.gate.question());
    std::vector<std::string> names;
    for (const auto& k : g.gate.keys()) names.push_back(k.name);
    keypads.insert(names);
    // Five different numbers, written out in words.
    const std::vector<int>& q = g.gate.question();
    EXPECT_EQ(std::set<int>(q.begin(), q.end()).size(), 5u);
    static const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                   "five", "six", "seven", "eight", "nine"};
    std::string words;
    for (int n : q) words += std::string(words.empty() ? "" : ", ") + kWords[n];
    EXPECT_EQ(g.gate.question_words(), words);
  };
  for (int showing = 0; showing < 4; ++showing) {
    ASSERT_TRUE(g.gate.showing());
    note();
    g.answer(g.wrong_answer());  // a wrong answer asks anew
    note();
    g.tap_key("cancel");
    g.gate.request(kPrivacy);
  }
  EXPECT_EQ(questions.size(), 8u);
  EXPECT_EQ(keypads.size(), 8u);
}

TEST(ParentalGate, KeysCountOnlyWhenTheFingerLiftsOnTheKeyItPressed) {
  Gated g;
  g.press(&Gated::privacy_button);
  const std::vector<int> q = g.gate.question();
  g.answer({q[0], q[1], q[2], q[3]});
  eng::Rect last, other;
  for (const auto& k : g.gate.keys()) {
    if (k.name == std::to_string(q[4])) last = k.box;
    if (k.name == std::to_string((q[4] + 1) % 10)) other = k.box;
  }
  // Down on the right key, slid off and lifted on another: no number at all.
  g.gate.touch_down(50, last.center());
  g.gate.touch_move(50, other.center());
  g.gate.touch_up(50, other.center());
  // Down on another key, lifted on the right one: nothing either.
  g.gate.touch_down(51, other.center());
  g.gate.touch_up(51, last.center());
  EXPECT_TRUE(g.gate.showing());
  EXPECT_EQ(g.gate.wrong_answers(), 0);
  g.tap(last.center());
  EXPECT_EQ(g.opened, std::vector<std::string>{kPrivacy});
}

TEST(ParentalGate, WhileItShowsTheGameGetsNoTouchAndStandsStill) {
  Gated g;
  g.press(&Gated::privacy_button);
  ASSERT_TRUE(g.gate.showing());
  const std::uint64_t steps = g.d.steps();
  const std::size_t sounds = g.d.sounds().size();
  // Taps on the play button beneath the gate, a back key on the exit popup's turn, waits.
  eng::Sprite* play = g.d.member(&MainScreen::Play_Btn);
  for (int i = 0; i < 20; ++i) {
    g.tap(play->world_box().center());
    g.ticks(30);
  }
  EXPECT_EQ(g.d.steps(), steps);
  EXPECT_EQ(g.d.sounds().size(), sounds);
  EXPECT_EQ(play->tag(), -1) << "the play button was never pressed";
  g.tap_key("cancel");
  g.ticks(60);
  EXPECT_EQ(g.d.steps(), steps + 60) << "the game moves again once the gate is gone";
  EXPECT_EQ(g.d.top_class(), "MainScreen");
  g.tap(play->world_box().center());
  EXPECT_EQ(play->tag(), 1) << "and takes touches again";
}

TEST(ParentalGate, AFingerTheGameAlreadyHadStillLiftsInTheGameAndAGateFingerNeverLandsThere) {
  Gated g;
  g.ticks(240);
  // Down in the game, then the gate opens (the host asks for the page), then the finger lifts.
  g.gate.touch_down(1, {100, 100});
  g.tick();
  g.gate.request(kPrivacy);
  g.gate.touch_up(1, {100, 100});
  EXPECT_EQ(g.d.engine().input().queued(), 1u) << "the lift waits for the game";
  // Down on the gate, the gate goes away, the finger lifts: the game never sees that finger.
  g.gate.touch_down(2, {320, 568});
  g.gate.key_released(eng::kKeyBack);
  g.gate.touch_move(2, {330, 568});
  g.gate.touch_up(2, {330, 568});
  EXPECT_EQ(g.d.engine().input().queued(), 1u);
}

TEST(ParentalGate, WithoutAnAddressOrSwitchedOffNoGateShows) {
  {
    // No more-games address: one log line, no gate.
    Driver::Options o;
    Gated g(true, o);
    Open_More_Games_Page(g.d.engine());
    EXPECT_FALSE(g.gate.showing());
    EXPECT_EQ(g.logged_count("no more-games address set (setting More_Games_URL)"), 1);
    EXPECT_TRUE(g.opened.empty());
  }
  {
    // Switched off (headless runs, testers): the page opens at once.
    Gated g(false);
    g.press(&Gated::privacy_button);
    EXPECT_FALSE(g.gate.showing());
    EXPECT_EQ(g.opened, std::vector<std::string>{kPrivacy});
  }
  {
    // Only web addresses get as far as the gate.
    Gated g;
    EXPECT_FALSE(g.gate.request("file:///etc/passwd"));
    EXPECT_FALSE(g.gate.showing());
  }
}

TEST(ParentalGate, FitsEveryScreenShapeWithSquareKeysAndTextInsideThePanel) {
  const eng::Size shapes[] = {{640, 1136},  {1080, 2340}, {1536, 2048},
                              {1440, 3200}, {750, 1334},  {1200, 1600}};
  for (eng::Size px : shapes) {
    SCOPED_TRACE(std::to_string(static_cast<int>(px.w)) + "x" + std::to_string(static_cast<int>(px.h)));
    Gated g(true, With_Addresses(px));
    ASSERT_TRUE(g.gate.request(kPrivacy));
    const eng::Rect screen{0, 0, 640, 1136};
    const auto keys = g.gate.keys();
    ASSERT_EQ(keys.size(), 11u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const eng::Rect& b = keys[i].box;
      EXPECT_TRUE(screen.contains(b.origin) && screen.contains({b.max_x(), b.max_y()})) << keys[i].name;
      // On the glass, in pixels: digit keys square, and big enough for a grown-up's finger.
      const float w = b.size.w * px.w / 640.0f, h = b.size.h * px.h / 1136.0f;
      if (keys[i].name != "cancel") {
        EXPECT_NEAR(w, h, 1.0f) << keys[i].name;
        EXPECT_GE(h / px.h, 0.07f) << keys[i].name;
      }
      for (std::size_t j = 0; j < i; ++j) {
        const eng::Rect& o = keys[j].box;
        const bool apart = b.max_x() <= o.min_x() || o.max_x() <= b.min_x() || b.max_y() <= o.min_y() ||
                           o.max_y() <= b.min_y();
        EXPECT_TRUE(apart) << keys[i].name << " overlaps " << keys[j].name;
      }
    }
    // Every text is a label, inside the panel (the root's second child).
    const eng::Node* root = g.gate.root();
    ASSERT_NE(root, nullptr);
    const eng::Rect panel = root->children().at(1)->world_box();
    int labels = 0;
    std::vector<const eng::Node*> todo{root};
    while (!todo.empty()) {
      const eng::Node* n = todo.back();
      todo.pop_back();
      for (const eng::Node* c : n->children()) todo.push_back(c);
      if (std::strcmp(n->kind(), "Label") != 0) continue;
      ++labels;
      const eng::Rect b = n->world_box();
      EXPECT_TRUE(panel.contains(b.origin) && panel.contains({b.max_x(), b.max_y()}))
          << static_cast<const eng::Label*>(n)->text();
    }
    EXPECT_GE(labels, 16);  // title, instruction, words, entry, message, ten digits, cancel
  }
}

// The game's own events (logs, sounds, host calls, scene changes, with the step each came at),
// gathered after every host tick.
struct Trace {
  std::vector<std::string> lines;
  std::size_t logs = 0, sounds = 0, calls = 0, scenes = 0;
  void take(const Driver& d) {
    const std::string at = std::to_string(d.steps()) + " ";
    for (; logs < d.logs().size(); ++logs)
      if (d.logs()[logs].tag != "gate")
        lines.push_back(at + "log " + d.logs()[logs].tag + " " + d.logs()[logs].text);
    const auto s = d.sounds();
    for (; sounds < s.size(); ++sounds) lines.push_back(at + "sound " + s[sounds]);
    const auto c = const_cast<Driver&>(d).host().methods();
    for (; calls < c.size(); ++calls) lines.push_back(at + "host " + c[calls]);
    for (; scenes < d.scene_changes().size(); ++scenes)
      lines.push_back(at + "scene " + d.scene_changes()[scenes].class_name);
  }
};

TEST(ParentalGate, TheGameCarriesOnAfterTheGateExactlyAsIfItHadNeverShown) {
  enum class End { Cancel, ThreeWrong, Right, Back };
  struct Case {
    const char* what;
    End end;
  };
  // The same title-screen session: the privacy button, then (with the gate) a child's fiddling
  // on the gate and its end, then play and the level map.
  auto session = [](bool gate_on, End end) {
    Gated g(gate_on);
    Trace t;
    auto tick = [&] {
      g.tick();
      t.take(g.d);
    };
    for (int i = 0; i < 240; ++i) tick();
    const eng::Vec2 privacy = g.privacy_button();
    g.gate.touch_down(1, privacy);
    tick();
    g.gate.touch_up(1, privacy);
    while (!g.gate.showing() && g.opened.empty()) tick();
    if (gate_on) {
      // A child's fiddling on the gate, stopped before it could close the gate...
      soak::Monkey m(11);
      m.set_feed({[&](int id, eng::Vec2 p) { g.gate.touch_down(id, p); },
                  [&](int id, eng::Vec2 p) { g.gate.touch_move(id, p); },
                  [&](int id, eng::Vec2 p) { g.gate.touch_up(id, p); },
                  [&](int id) { g.gate.touch_cancel(id); }, [](int) {}});
      for (int i = 0; i < 40; ++i) {
        m.act(g.d, [&] {
          tick();
          return g.gate.showing();
        });
        if (!g.gate.showing()) break;
        if (g.gate.wrong_answers() > 0) {
          g.tap_key("cancel");  // keep the run's own ending for the end
          g.gate.request(kPrivacy);
        }
      }
      // ...then its end, on a fresh showing (the fiddling may have left numbers entered).
      if (g.gate.showing()) g.tap_key("cancel");
      g.gate.request(kPrivacy);
      switch (end) {
        case End::Cancel:
          g.tap_key("cancel");
          break;
        case End::Back:
          g.gate.key_released(eng::kKeyBack);
          break;
        case End::ThreeWrong:
          for (int i = 0; i < 3; ++i) g.answer(g.wrong_answer());
          break;
        case End::Right:
          g.answer(g.gate.question());
          break;
      }
      EXPECT_FALSE(g.gate.showing());
    }
    for (int i = 0; i < 60; ++i) tick();
    const eng::Vec2 play = g.d.member(&MainScreen::Play_Btn)->world_box().center();
    g.gate.touch_down(2, play);
    tick();
    g.gate.touch_up(2, play);
    for (int i = 0; i < 240; ++i) tick();
    EXPECT_EQ(g.d.top_class(), "LevelScreen");
    return t.lines;
  };
  const std::vector<std::string> never = session(false, End::Cancel);
  for (const Case& c : {Case{"cancel", End::Cancel}, Case{"three wrong answers", End::ThreeWrong},
                        Case{"right answer", End::Right}, Case{"back key", End::Back}}) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> gated = session(true, c.end);
    EXPECT_EQ(gated, never);
  }
}

TEST(ParentalGate, AChildsRandomTappingNeverOpensALink) {
  Gated g;
  g.ticks(240);
  ASSERT_TRUE(g.gate.request(kPrivacy));
  soak::Monkey m(2024);
  m.set_feed({[&](int id, eng::Vec2 p) { g.gate.touch_down(id, p); },
              [&](int id, eng::Vec2 p) { g.gate.touch_move(id, p); },
              [&](int id, eng::Vec2 p) { g.gate.touch_up(id, p); }, [&](int id) { g.gate.touch_cancel(id); },
              [&](int code) { g.gate.key_released(code); }});
  // Half of the aimed taps go for the gate's keys (cancel among them), the rest for the game's
  // buttons beneath and anywhere at all.
  m.set_extra_targets([&] {
    std::vector<eng::Vec2> out;
    for (const auto& k : g.gate.keys()) out.push_back(k.box.center());
    return out;
  });
  int showings = 1;
  const soak::Monkey::Step step = [&] {
    g.tick();
    // The child keeps pressing the privacy button: the gate is back as soon as it closes.
    if (!g.gate.showing()) {
      g.gate.request(kPrivacy);
      ++showings;
    }
    return true;
  };
  for (int event = 0; event < 100000; ++event) m.act(g.d, step);
  int answers = 0;
  for (const auto& l : g.d.logs()) answers += l.text.rfind("parental gate: wrong answer", 0) == 0;
  std::printf("gate shown %d times, %d wrong answers given, %zu pages opened\n", showings, answers,
              g.opened.size());
  EXPECT_TRUE(g.opened.empty());
  EXPECT_GT(answers, 1000) << "the taps reached the keys";
}
