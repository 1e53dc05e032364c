// The soak: every reachable scene hammered by a seeded random player, with the game's standing
// promises checked after every single step.
//
//   soak [--events N] [--seed S] [--scene NAME]... [--report] [--list] [--trace] [--max-nodes N]
//
// Runs, in order: "launch" (the start-up sequence: loading screen, title screen, on from there),
// every registered scene entered directly, "play:<first scene>" for every level whose first
// scene exists (the level map, a tap on the level's thumbnail, then the level), and
// "complete:<first scene>" (the level's first scene with its level-complete popup opened at
// once, for the popup's buttons and the routes they take). --scene picks
// runs by name (repeatable); --list prints them; --trace prints every event.
//
// Checked after every step:
//   - the scene stack is never empty, and the app ends only through the title screen's exit
//     popup (or a scene entered directly that pops itself); the run then starts again;
//   - the app-wide input switch is not off for more than 10 s of game time unless a transition
//     runs or the top scene waits on a timer that switches it back on (see Input_Will_Return);
//   - PopupOpen agrees with the HUD: set exactly while one of its popups is open or still
//     animating (a difference that lasts a second is a fault; popups take half a second);
//   - the node count stays under --max-nodes and does not creep upwards over the run; no nodes
//     are kept alive outside the scenes on the stage; a scene's tree does not keep growing while
//     it stays on top;
//   - no node outlives its engine when a run is torn down.
// Exit status 1 when anything was violated. Each violation line carries the command that
// replays it, in any build of the same source (the random player draws its numbers in the same
// order whatever the compiler).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_registry.h"
#include "engine/core/engine.h"
#include "engine/ui/image_button.h"
#include "kit/Activity_Scene.h"
#include "kit/Setting_Panel.h"
#include "screens/LevelScreen.h"
#include "soak/monkey.h"
#include "support/driver.h"

namespace {

constexpr double kInputOffLimit = 10.0;      // seconds of game time
constexpr double kPopupMismatchLimit = 1.0;  // seconds of game time
constexpr std::size_t kMaxMessages = 12;     // violation lines kept per run
constexpr int kAwayLimit = 25;               // events outside its level before a run re-enters
constexpr std::size_t kMaxOffTree = 64;      // nodes alive outside every scene, after a step
constexpr double kVisitWindow = 20.0;        // seconds compared at the start and end of a visit

struct Options {
  int events = 200;
  std::uint64_t seed = 1;
  std::vector<std::string> scenes;
  bool report = false;
  bool list = false;
  bool trace = false;
  std::size_t max_nodes = 20000;
};

enum class Entry { Launch, Direct, Play, Complete };

struct Target {
  std::string name;
  Entry entry = Entry::Direct;
  std::string scene;  // Direct: the scene; Play, Complete: the level's first scene
  int level = 0;      // Play
};

struct Result {
  std::string name;
  int events_done = 0;
  int events_asked = 0;
  double game_seconds = 0;
  double wall_seconds = 0;
  std::size_t peak_nodes = 0;
  std::size_t peak_off_tree = 0;  // alive but in no scene on the stage
  int violations = 0;
  int restarts = 0;
  int reentries = 0;
  int app_exits = 0;
  std::vector<std::string> messages;
  std::set<std::string> visited;
  std::map<std::string, int> kinds;
  // How far the activity scenes got: class -> (highest Step_CNT reached, steps in the scene).
  std::map<std::string, std::pair<int, int>> steps;
  std::map<std::string, int> popups;  // times each popup opened
  int in_transition = 0;              // events begun while a scene transition ran
  int in_popup_animation = 0;         // events begun while a popup grew or shrank
};

std::uint64_t Mix(std::uint64_t seed, const std::string& name) {
  std::uint64_t h = 1469598103934665603ull ^ seed;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Timers that end with input switched on again: Touch_Duration's end and the hint (which
// switches input on), the step machine on its way to the next hint, and the ends of a scene
// (the next scene comes through a transition, and a transition ends with input on).
constexpr const char* kInputEnablers[] = {"Touch_Enable", "Tool_Indication", "Tool_Entry_Exit", "View_Done",
                                          "Next_Scene",   "Replace_Scene",   "MainScreen_Scene"};

bool Input_Will_Return(Driver& d, std::string* waiting_on) {
  if (d.stage().in_transition()) {
    if (waiting_on) *waiting_on = "a transition";
    return true;
  }
  for (eng::Node* n : d.find_all([](const eng::Node*) { return true; })) {
    for (const char* key : kInputEnablers) {
      if (n->is_scheduled(key)) {
        if (waiting_on) *waiting_on = std::string("timer ") + key + " of " + n->kind();
        return true;
      }
    }
  }
  return false;
}

class Run {
 public:
  Run(Target target, const Options& o) : target_(std::move(target)), options_(o) {
    seed_ = Mix(o.seed, target_.name);
    result_.name = target_.name;
    result_.events_asked = o.events;
  }

  Result go() {
    const auto wall0 = std::chrono::steady_clock::now();
    soak::Monkey monkey(seed_);
    boot();
    const soak::Monkey::Step step = [this] { return step_and_check(); };
    for (event_ = 0; event_ < options_.events; ++event_) {
      if (!d_) boot();
      if (!d_) break;
      if (d_->stage().in_transition()) ++result_.in_transition;
      for (eng::Node* n : d_->find_kind("Setting_Panel")) {
        auto* hud = static_cast<Setting_Panel*>(n);
        if (hud->Settings_Plate->is_running_action() || hud->Exit_Plate->is_running_action() ||
            hud->Complete_Plate->is_running_action()) {
          ++result_.in_popup_animation;
          break;
        }
      }
      std::string kind;
      try {
        kind = monkey.act(*d_, step);
      } catch (const std::exception& e) {
        violation(Format("exception thrown: %s", e.what()));
        teardown();
        continue;
      }
      last_kind_ = kind;
      if (options_.trace && d_)
        std::printf("  %5d %-12s t=%7.2f top=%s input=%d PopupOpen=%d nodes=%zu\n", event_, kind.c_str(),
                    time_base_ + now(), d_->top_class().c_str(), d_->engine().input().enabled() ? 1 : 0,
                    PopupOpen ? 1 : 0, eng::Engine::live_nodes());
      if (options_.trace && d_) {
        const auto& changes = d_->scene_changes();
        for (; traced_changes_ < changes.size(); ++traced_changes_)
          std::printf("        %s %s at %.2f\n", eng::scene_op_name(changes[traced_changes_].op),
                      changes[traced_changes_].class_name.c_str(),
                      time_base_ + changes[traced_changes_].time);
      }
      ++result_.kinds[kind];
      result_.events_done = event_ + 1;
      if (restart_) {
        restart_ = false;
        ++result_.restarts;
        teardown();
      } else if (wandered_off()) {
        ++result_.reentries;
        teardown();
      }
    }
    teardown();
    check_growth();
    result_.game_seconds = time_base_;
    result_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return result_;
  }

 private:
  Target target_;
  const Options& options_;
  std::uint64_t seed_ = 0;
  Result result_;
  std::unique_ptr<Driver> d_;
  int event_ = 0;
  std::string last_kind_ = "start";
  bool restart_ = false;
  double time_base_ = 0;  // game time of earlier boots
  double input_off_since_ = -1;
  bool input_reported_ = false;
  double popup_mismatch_since_ = -1;
  bool popup_reported_ = false;
  bool nodes_reported_ = false;
  std::vector<std::size_t> node_samples_;
  std::size_t traced_changes_ = 0;
  int away_ = 0;
  std::string traced_state_;
  bool popup_was_shown_ = false;
  bool off_tree_reported_ = false;
  const eng::Scene* visit_scene_ = nullptr;
  double visit_start_ = 0;
  std::size_t visit_early_max_ = 0;
  std::vector<std::size_t> visit_late_;
  bool visit_reported_ = false;

  double now() const { return d_ ? d_->time() : 0.0; }

  void violation(const std::string& what) {
    ++result_.violations;
    if (result_.messages.size() >= kMaxMessages) return;
    result_.messages.push_back(
        Format("event %d (after %s), %.2f s into the run, top %s: %s", event_, last_kind_.c_str(),
               time_base_ + now(), d_ ? (d_->top_class().empty() ? "(none)" : d_->top_class().c_str()) : "-",
               what.c_str()));
  }

  void boot() {
    Driver::Options o;
    o.seed = static_cast<std::uint32_t>(seed_ + static_cast<std::uint64_t>(result_.restarts));
    d_ = std::make_unique<Driver>(o);
    traced_changes_ = 0;
    visit_scene_ = nullptr;
    input_off_since_ = -1;
    input_reported_ = false;
    popup_mismatch_since_ = -1;
    popup_reported_ = false;
    switch (target_.entry) {
      case Entry::Launch:
        if (!d_->launch()) violation("launch() failed");
        break;
      case Entry::Direct:
        d_->start(target_.scene);
        break;
      case Entry::Play:
        enter_level();
        break;
      case Entry::Complete:
        d_->start(target_.scene);
        Selected_Level = target_.level;
        for (int i = 0; i < 90 && d_; ++i) step_and_check();
        if (!d_) break;
        if (auto huds = d_->find_kind("Setting_Panel"); !huds.empty()) {
          static_cast<Setting_Panel*>(huds.front())->Level_Complete_Call();
        } else {
          violation(target_.scene + " has no HUD to complete the level with");
        }
        break;
    }
    if (d_) step_and_check();
  }

  // A run of a level scene that has left its level (for the title screen, the level map or a
  // scene still to be built) for a while starts over, so the time goes to the scene itself.
  bool wandered_off() {
    if (!d_ || target_.entry == Entry::Launch) return false;
    const std::string top = d_->top_class();
    const bool outside =
        top != target_.scene && (top == "MainScreen" || top == "LevelScreen" || top == "Loading_Screen" ||
                                 !d_->find_kind("Stand_In_Scene").empty());
    away_ = outside ? away_ + 1 : 0;
    if (away_ < kAwayLimit) return false;
    away_ = 0;
    return true;
  }

  // The level map, then the level's thumbnail until its first scene is on top.
  void enter_level() {
    d_->start("LevelScreen");
    for (int i = 0; i < 90 && d_; ++i) step_and_check();
    for (int attempt = 0; attempt < 10 && d_; ++attempt) {
      if (d_->top_class() == target_.scene) return;
      auto* map = d_->find<LevelScreen>();
      eng::Node* thumb = map ? map->Level_Thumbs[static_cast<std::size_t>(target_.level)] : nullptr;
      if (thumb) {
        const eng::Vec2 at = thumb->world_box().center();
        d_->engine().input().touch_down(1, at);
        d_->engine().input().touch_up(1, at);
      }
      for (int i = 0; i < 60 && d_ && d_->top_class() != target_.scene; ++i) step_and_check();
    }
    if (d_ && d_->top_class() != target_.scene)
      violation("the level map's thumbnail " + std::to_string(target_.level) + " did not lead to " +
                target_.scene);
  }

  void teardown() {
    if (!d_) return;
    time_base_ += d_->time();
    d_.reset();
    const std::size_t left = eng::Engine::live_nodes();
    if (left != 0) violation(Format("%zu nodes outlive their engine", left));
  }

  // A single step of game time, then every check. False when the app has ended.
  bool step_and_check() {
    if (!d_ || restart_) return false;
    d_->step();
    check();
    if (d_->stage().ended()) {
      ++result_.app_exits;
      const std::string top = d_->top_class();
      const bool by_title_exit = top == "MainScreen" && Selected_Level == -1;
      const bool by_own_pop =
          target_.entry == Entry::Direct && top == target_.scene && d_->stage().depth() == 1;
      if (!by_title_exit && !by_own_pop) violation("the app ended from " + top);
      restart_ = true;
      return false;
    }
    return !restart_;
  }

  void check() {
    Driver& d = *d_;
    eng::Stage& stage = d.stage();
    if (stage.depth() == 0 && !stage.ended()) violation("the scene stack is empty");
    const std::string top = d.top_class();
    if (!top.empty()) result_.visited.insert(top);

    const std::size_t nodes = eng::Engine::live_nodes();
    result_.peak_nodes = std::max(result_.peak_nodes, nodes);
    if (d.steps() % 60 == 0) node_samples_.push_back(nodes);
    if (nodes > options_.max_nodes && !nodes_reported_) {
      nodes_reported_ = true;
      violation(Format("%zu nodes alive (limit %zu)", nodes, options_.max_nodes));
    }
    check_trees(nodes);

    check_input();
    check_popup();
    note_progress();
    if (options_.trace) trace_state();
  }

  // Coverage for the report: the furthest step of each activity scene and the popups opened.
  void note_progress() {
    eng::Scene* top = d_->top();
    if (!top) return;
    for (eng::Node* child : top->children()) {
      auto* activity = dynamic_cast<Activity_Scene*>(child);
      if (!activity) continue;
      auto& [reached, count] = result_.steps[top->class_name()];
      reached = std::max(reached, activity->Step_CNT);
      count = activity->Config.Step_Count;
    }
    std::string which;
    const bool shown = Popup_Shown(*d_, &which);
    if (shown && !popup_was_shown_) ++result_.popups[which];
    popup_was_shown_ = shown;
  }

  // With --trace: a line whenever the input switch, PopupOpen or a popup of the top HUD changes.
  void trace_state() {
    std::string state =
        Format("input=%d PopupOpen=%d", d_->engine().input().enabled() ? 1 : 0, PopupOpen ? 1 : 0);
    for (eng::Node* n : d_->find_kind("Setting_Panel")) {
      auto* hud = static_cast<Setting_Panel*>(n);
      state += Format(" settings=%d/%.2f exit=%d/%.2f complete=%d/%.2f", hud->Settings_Open ? 1 : 0,
                      hud->Settings_Plate->scale_x(), hud->Exit_Open ? 1 : 0, hud->Exit_Plate->scale_x(),
                      hud->Complete_Shown ? 1 : 0, hud->Complete_Plate->scale_x());
    }
    // Plate scales change every step while they animate; only their being zero or not is news.
    std::string key = state;
    for (std::size_t i = 0; (i = key.find('/', i)) != std::string::npos; ++i) {
      const std::size_t end = key.find(' ', i);
      const bool zero = key.compare(i + 1, 4, "0.00") == 0 || key.compare(i + 1, 5, "-0.00") == 0;
      key.replace(i + 1, (end == std::string::npos ? key.size() : end) - i - 1, zero ? "0" : "+");
    }
    if (key == traced_state_) return;
    traced_state_ = key;
    std::printf("          t=%7.2f %s %s\n", time_base_ + now(), d_->top_class().c_str(), state.c_str());
  }

  static std::size_t Tree_Size(const eng::Node* n) {
    std::size_t count = 1;
    for (const eng::Node* c : n->children()) count += Tree_Size(c);
    return count;
  }

  // Nodes kept alive outside every scene are lost to the game: nothing draws them and nothing
  // frees them until the engine goes. And within one visit of a scene, the scene's own tree must
  // not keep growing: its quietest moments in the last half minute hold no more than its busiest
  // in the first.
  void check_trees(std::size_t nodes) {
    eng::Stage& stage = d_->stage();
    std::set<const eng::Scene*> scenes(stage.stack().begin(), stage.stack().end());
    for (eng::Scene* s : stage.live_scenes()) scenes.insert(s);
    std::size_t in_trees = 0;
    for (const eng::Scene* s : scenes)
      if (s) in_trees += Tree_Size(s);
    const std::size_t off = nodes > in_trees ? nodes - in_trees : 0;
    result_.peak_off_tree = std::max(result_.peak_off_tree, off);
    if (off > kMaxOffTree && !off_tree_reported_) {
      off_tree_reported_ = true;
      violation(Format("%zu nodes are alive outside every scene", off));
    }

    eng::Scene* top = stage.top();
    if (top != visit_scene_) {
      visit_scene_ = top;
      visit_start_ = now();
      visit_early_max_ = 0;
      visit_late_.clear();
      visit_reported_ = false;
    }
    if (!top) return;
    const std::size_t mine = Tree_Size(top);
    const double age = now() - visit_start_;
    if (age <= kVisitWindow) {
      visit_early_max_ = std::max(visit_early_max_, mine);
      return;
    }
    visit_late_.push_back(mine);
    const std::size_t window = static_cast<std::size_t>(kVisitWindow * 60.0);
    if (visit_late_.size() > window) visit_late_.erase(visit_late_.begin());
    if (visit_reported_ || age < 3 * kVisitWindow || visit_late_.size() < window) return;
    const std::size_t late_min = *std::min_element(visit_late_.begin(), visit_late_.end());
    if (late_min > visit_early_max_ + visit_early_max_ / 2 + 50) {
      visit_reported_ = true;
      violation(Format("%s keeps growing: at most %zu nodes in its first %.0f s, at least %zu after %.0f s",
                       top->class_name().c_str(), visit_early_max_, kVisitWindow, late_min, age));
    }
  }

  void check_input() {
    Driver& d = *d_;
    if (d.engine().input().enabled()) {
      input_off_since_ = -1;
      input_reported_ = false;
      return;
    }
    if (input_off_since_ < 0) input_off_since_ = now();
    if (input_reported_ || now() - input_off_since_ <= kInputOffLimit) return;
    if (Input_Will_Return(d, nullptr)) return;
    input_reported_ = true;
    violation(
        Format("input has been off for %.1f s and nothing will switch it on", now() - input_off_since_));
    // Nothing more can happen in this run: start it again.
    restart_ = true;
  }

  // Whether a popup of the top scene's HUD is open, opening or closing.
  static bool Popup_Shown(const Driver& d, std::string* which) {
    for (eng::Node* n : d.find_kind("Setting_Panel")) {
      auto* hud = static_cast<Setting_Panel*>(n);
      struct {
        const char* name;
        bool flag;
        const eng::Node* plate;
      } popups[] = {{"settings", hud->Settings_Open, hud->Settings_Plate},
                    {"exit", hud->Exit_Open, hud->Exit_Plate},
                    {"level complete", hud->Complete_Shown, hud->Complete_Plate}};
      for (const auto& p : popups) {
        const bool up = p.flag || (p.plate && p.plate->visible() && std::fabs(p.plate->scale_x()) > 0.001f);
        if (up) {
          if (which) *which = p.name;
          return true;
        }
      }
    }
    return false;
  }

  void check_popup() {
    Driver& d = *d_;
    // PopupOpen tells a scene with a HUD that a popup covers it. Screens without a HUD (the level
    // map, the loading screen, the minigame menu) may inherit it from the level-complete popup
    // that led to them; the next HUD clears it when it is made.
    if (d.find_kind("Setting_Panel").empty()) {
      popup_mismatch_since_ = -1;
      popup_reported_ = false;
      return;
    }
    std::string which;
    const bool shown = Popup_Shown(d, &which);
    if (shown == PopupOpen) {
      popup_mismatch_since_ = -1;
      popup_reported_ = false;
      return;
    }
    if (popup_mismatch_since_ < 0) popup_mismatch_since_ = now();
    if (popup_reported_ || now() - popup_mismatch_since_ <= kPopupMismatchLimit) return;
    popup_reported_ = true;
    if (shown) {
      violation(Format("the %s popup has been showing for %.1f s with PopupOpen false", which.c_str(),
                       now() - popup_mismatch_since_));
    } else {
      violation(
          Format("PopupOpen has been set for %.1f s with no popup open", now() - popup_mismatch_since_));
    }
  }

  // A leak shows as a floor that rises: the quietest moments late in the run hold more nodes
  // than the busiest moments early on.
  void check_growth() {
    const std::size_t n = node_samples_.size();
    if (n < 16) return;
    const std::size_t first_max = *std::max_element(node_samples_.begin(), node_samples_.begin() + n / 4);
    const std::size_t last_min = *std::min_element(node_samples_.end() - n / 4, node_samples_.end());
    if (last_min > first_max + first_max / 2 + 200)
      violation(Format("the node count keeps growing: at most %zu early in the run, at least %zu late in it",
                       first_max, last_min));
  }
};

std::vector<Target> All_Targets() {
  std::vector<Target> out;
  out.push_back({"launch", Entry::Launch, "", 0});
  // The registry is filled by the driver.
  Driver probe;
  for (const std::string& s : Registered_Scenes()) out.push_back({s, Entry::Direct, s, 0});
  for (int level = 1; level <= 9; ++level) {
    const std::string first = Level_First_Scene(level, 0);
    if (Has_Scene(first)) out.push_back({"play:" + first, Entry::Play, first, level});
  }
  // The level-complete popup and where its buttons lead, straight away: a random player seldom
  // finishes a whole level.
  for (int level = 1; level <= 9; ++level) {
    const std::string first = Level_First_Scene(level, 0);
    if (Has_Scene(first) && level != 7) out.push_back({"complete:" + first, Entry::Complete, first, level});
  }
  return out;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "soak: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--events") {
      const char* v = value("--events");
      if (!v) return false;
      o.events = std::atoi(v);
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      o.seed = std::strtoull(v, nullptr, 10);
    } else if (a == "--scene") {
      const char* v = value("--scene");
      if (!v) return false;
      o.scenes.push_back(v);
    } else if (a == "--max-nodes") {
      const char* v = value("--max-nodes");
      if (!v) return false;
      o.max_nodes = std::strtoull(v, nullptr, 10);
    } else if (a == "--report") {
      o.report = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--list") {
      o.list = true;
    } else {
      std::fprintf(stderr,
                   "usage: soak [--events N] [--seed S] [--scene NAME]... [--report] [--list] [--trace] "
                   "[--max-nodes N]\n"
                   "Each violation comes with the command that replays it. A seed plays the same events in\n"
                   "any build of the same source (gcc or clang, optimised or debug, with or without the\n"
                   "sanitizers), so a replay found in one build can be run in another.\n");
      return false;
    }
  }
  if (o.events < 0) o.events = 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;

  std::vector<Target> targets = All_Targets();
  if (o.list) {
    for (const Target& t : targets) std::printf("%s\n", t.name.c_str());
    return 0;
  }
  if (!o.scenes.empty()) {
    std::vector<Target> chosen;
    for (const std::string& want : o.scenes) {
      auto it = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.name == want; });
      if (it == targets.end()) {
        std::fprintf(stderr, "soak: no run named %s (see --list)\n", want.c_str());
        return 2;
      }
      chosen.push_back(*it);
    }
    targets = chosen;
  }

  int total_violations = 0;
  long total_events = 0;
  for (const Target& t : targets) {
    Result r = Run(t, o).go();
    total_violations += r.violations;
    total_events += r.events_done;
    if (o.report || r.violations > 0) {
      std::string visited;
      for (const std::string& v : r.visited) visited += (visited.empty() ? "" : " ") + v;
      std::printf(
          "%-28s events %d/%d survived, %.0f s of game time, peak nodes %zu (outside scenes %zu), violations "
          "%d, restarts %d "
          "(app exits %d), re-entries %d, %.1f s wall; visited: %s\n",
          r.name.c_str(), r.events_done, r.events_asked, r.game_seconds, r.peak_nodes, r.peak_off_tree,
          r.violations, r.restarts, r.app_exits, r.reentries, r.wall_seconds, visited.c_str());
      std::string steps, popups;
      for (const auto& [scene, st] : r.steps)
        steps +=
            Format("%s%s %d/%d", steps.empty() ? "" : ", ", scene.c_str(), std::max(0, st.first), st.second);
      for (const auto& [popup, n] : r.popups)
        popups += Format("%s%s %d", popups.empty() ? "" : ", ", popup.c_str(), n);
      if (o.report)
        std::printf(
            "    steps reached: %s; popups opened: %s; events begun in a transition %d, on a moving popup "
            "%d\n",
            steps.empty() ? "-" : steps.c_str(), popups.empty() ? "-" : popups.c_str(), r.in_transition,
            r.in_popup_animation);
      for (const std::string& m : r.messages)
        std::printf("    %s\n      replay: soak --scene %s --seed %llu --events %d\n", m.c_str(),
                    r.name.c_str(), static_cast<unsigned long long>(o.seed), o.events);
      if (r.violations > static_cast<int>(r.messages.size()))
        std::printf("    ... and %d more\n", r.violations - static_cast<int>(r.messages.size()));
    }
    std::fflush(stdout);
  }
  std::printf("soak: %zu runs, %ld events, %d violations (seed %llu)\n", targets.size(), total_events,
              total_violations, static_cast<unsigned long long>(o.seed));
  return total_violations == 0 ? 0 : 1;
}
