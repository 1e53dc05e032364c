// The match puzzle: the help on the first visit, turning cards in pairs, the score, and a new
// game with the next arrangement once all six pairs are found.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/ui/label.h"
#include "engine/ui/menu.h"
#include "kit/Setting_Panel.h"
#include "minigames/MatchPuzzle_View.h"
#include "support/driver.h"
#include "tests/game/minigames_play.h"

namespace {

using namespace minigames;

// One run of the game; a table makes one per case.
struct Game {
  Driver d;
  MatchPuzzle_View* view = nullptr;

  void Open(int object_value, bool first_visit) {
    Selected_Level = 7;
    Minigame_Level = 3;
    ObjectValue = object_value;
    HELP_OPEN = first_visit;
    d.start("MatchPuzzle_View");
    view = d.find<MatchPuzzle_View>();
    ASSERT_NE(view, nullptr);
    d.advance(1.0);
  }
  void Card(int k) { d.tap(view->Card_Pictures[static_cast<std::size_t>(k)]->world_box().center()); }
  bool Covered(int k) const {
    const eng::Sprite* c = view->Card_Covers[static_cast<std::size_t>(k)];
    return c->visible() && c->scale_y() > 0.5f;
  }
};

struct Match : ::testing::Test, Game {};

TEST_F(Match, FirstVisitShowsHelpThenThePairsAreFoundAndANewGameBegins) {
  Open(0, true);
  EXPECT_EQ(d.host().calls_to("Screen_View_Name").back().args.at(0),
            host::Value(std::string("MatchPuzzle_View")));
  EXPECT_EQ(ObjectValue, 1);  // the next game takes the next arrangement
  EXPECT_FALSE(HELP_OPEN);
  ASSERT_NE(MPZLV_STN.get(), nullptr);
  EXPECT_EQ(MPZLV_STN->z(), 9);
  EXPECT_EQ(view->Score_Label->text(), "0");

  // The help opens by itself after 1 s and keeps the cards shut while it is up.
  d.advance(0.1);
  EXPECT_TRUE(view->Help_Shown());
  EXPECT_FALSE(d.engine().input().enabled());
  d.advance(0.3);
  ASSERT_TRUE(d.engine().input().enabled());
  EXPECT_FLOAT_EQ(view->Help_Box->scale(), Item_Scale);
  EXPECT_EQ(view->Help_Shade->opacity(), 200);
  Card(0);
  d.advance(0.2);
  EXPECT_TRUE(Covered(0));
  std::size_t sounds = d.sounds().size();
  d.tap(view->Close_Button->world_box().center());
  EXPECT_EQ(d.sounds_since(sounds), std::vector<std::string>{"btn_click.mp3"});
  EXPECT_FALSE(view->Help_Shown());
  EXPECT_EQ(view->Help_Box->scale(), 0.0f);
  EXPECT_EQ(view->Help_Shade->opacity(), 0);

  // A wrong try: two different animals close again after 0.3 s.
  sounds = d.sounds().size();
  Card(0);
  d.advance(0.15);
  EXPECT_FALSE(Covered(0));
  Card(1);
  d.advance(0.5);
  EXPECT_TRUE(Covered(0));
  EXPECT_TRUE(Covered(1));
  EXPECT_EQ(d.sounds_since(sounds),
            (std::vector<std::string>{"btn_click.mp3", "btn_click.mp3", "Wrong_tap.wav"}));
  EXPECT_EQ(view->Score_Label->text(), "0");

  // Every pair in turn: cards k and k + 6 show the same animal.
  for (int p = 1; p <= 6; ++p) {
    SCOPED_TRACE("pair " + std::to_string(p));
    EXPECT_EQ(view->Card_Pictures[static_cast<std::size_t>(p - 1)]->picture(),
              view->Card_Pictures[static_cast<std::size_t>(p + 5)]->picture());
    sounds = d.sounds().size();
    Card(p - 1);
    d.advance(0.2);
    Card(p + 5);
    d.advance(0.6);
    EXPECT_FALSE(view->Card_Covers[static_cast<std::size_t>(p - 1)]->visible());
    EXPECT_FALSE(view->Card_Covers[static_cast<std::size_t>(p + 5)]->visible());
    EXPECT_EQ(view->Score_Label->text(), std::to_string(p));
    if (p == 6) break;
    d.advance(0.6);
    EXPECT_EQ(Praise_Marked(d.sounds_since(sounds)),
              (std::vector<std::string>{"btn_click.mp3", "btn_click.mp3", "particle.mp3", "praise"}));
  }
  EXPECT_EQ(view->Pair_Done, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));

  // All six: the big burst with the HUD's buttons hidden, then a fresh game with the next
  // arrangement.
  ASSERT_TRUE(Wait_For(
      d, [&] { return Has(d.sounds(), "View_Done_Particle.mp3"); }, 2.0));
  EXPECT_FALSE(MPZLV_STN->Settings_Btn->visible());
  EXPECT_EQ(d.top_class(), "MatchPuzzle_View");
  EXPECT_EQ(d.scene_history().size(), 1u);
  d.advance(1.6);
  EXPECT_EQ(d.scene_history(), (std::vector<std::string>{"MatchPuzzle_View", "MatchPuzzle_View"}));
  view = d.find<MatchPuzzle_View>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Score_Label->text(), "0");
  EXPECT_EQ(ObjectValue, 2);
  d.advance(1.5);
  EXPECT_FALSE(view->Help_Shown());  // only the first visit of a run opens it
}

// Seven games in a row use seven different arrangements, the eighth the first again; every
// arrangement puts the twelve cards on the twelve cells.
TEST_F(Match, ArrangementsTakeTurns) {
  const MatchPuzzle_View::Arrangement first = MatchPuzzle_View::Arrangement_For(0);
  EXPECT_EQ(first.cells[0], 11);
  EXPECT_EQ(first.cells[6], 33);
  EXPECT_EQ(MatchPuzzle_View::Arrangement_For(7).cells, first.cells);
  EXPECT_EQ(MatchPuzzle_View::Arrangement_For(7).next, 1);

  ObjectValue = 0;
  HELP_OPEN = false;
  std::vector<std::vector<std::pair<float, float>>> games;
  for (int game = 0; game < 8; ++game) {
    d.start("MatchPuzzle_View");
    view = d.find<MatchPuzzle_View>();
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<float, float>> at;
    std::set<std::pair<float, float>> cells, backs;
    for (int k = 0; k < 12; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      at.emplace_back(view->Card_X[i], view->Card_Y[i]);
      cells.emplace(view->Card_X[i], view->Card_Y[i]);
      backs.emplace(view->Card_Backs[i]->x(), view->Card_Backs[i]->y());
      EXPECT_EQ(view->Card_Covers[i]->position(), view->Card_Pictures[i]->position());
    }
    EXPECT_EQ(cells, backs) << "game " << game;
    EXPECT_EQ(cells.size(), 12u);
    games.push_back(at);
  }
  // With ObjectValue 0 card 0 sits top-left and its partner, card 6, on the right of row 3.
  EXPECT_EQ(games[0][0], std::make_pair(138.0f, 720.0f));
  EXPECT_EQ(games[0][6], std::make_pair(506.0f, 355.0f));
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b) EXPECT_NE(games[a], games[b]) << a << " and " << b;
  EXPECT_EQ(games[7], games[0]);
}

// Taps that must not turn a card or change the try.
TEST(Match_Edges, TouchesThatTurnNothing) {
  enum class When { Same_Card_Twice, While_Pair_Checked, While_Mismatch_Shown, Help_Open, Settings_Open };
  const When cases[] = {When::Same_Card_Twice, When::While_Pair_Checked, When::While_Mismatch_Shown,
                        When::Help_Open, When::Settings_Open};
  for (When when : cases) {
    SCOPED_TRACE(static_cast<int>(when));
    Game g;
    g.Open(0, false);
    Driver& d = g.d;
    MatchPuzzle_View* view = g.view;
    auto Card = [&](int k) { g.Card(k); };
    auto Covered = [&](int k) { return g.Covered(k); };
    d.advance(0.2);
    switch (when) {
      case When::Same_Card_Twice:
        Card(2);
        d.advance(0.3);
        Card(2);
        d.advance(1.0);
        // Still one open card of one pair: nothing is judged.
        EXPECT_FALSE(Covered(2));
        EXPECT_EQ(view->Card_Open[2], 1);
        EXPECT_FALSE(Has(d.sounds(), "Wrong_tap.wav"));
        EXPECT_EQ(view->Score_Count, 0);
        // Its partner completes the pair as usual.
        Card(8);
        d.advance(0.6);
        EXPECT_EQ(view->Score_Count, 1);
        continue;
      case When::While_Pair_Checked:
        Card(0);
        Card(6);
        d.advance(0.2);
        Card(1);  // before the pair is taken
        break;
      case When::While_Mismatch_Shown:
        Card(0);
        Card(1);
        d.advance(0.15);
        Card(2);  // before the two close
        break;
      case When::Help_Open:
        d.tap(view->Help_Button->world_box().center());
        d.advance(0.6);
        ASSERT_TRUE(view->Help_Shown());
        Card(3);
        break;
      case When::Settings_Open:
        d.tap(MPZLV_STN->Settings_Btn);
        d.advance(0.9);
        ASSERT_TRUE(PopupOpen);
        Card(3);
        d.tap(view->Help_Button->world_box().center());
        d.advance(0.5);
        EXPECT_FALSE(view->Help_Shown());
        break;
    }
    d.advance(1.0);
    const int untouched = when == When::While_Pair_Checked ? 1 : when == When::While_Mismatch_Shown ? 2 : 3;
    EXPECT_TRUE(Covered(untouched));
    EXPECT_EQ(view->Card_Open[static_cast<std::size_t>(untouched)], 0);
    EXPECT_EQ(view->Score_Count, when == When::While_Pair_Checked ? 1 : 0);
  }
}

}  // namespace
