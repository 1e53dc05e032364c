#pragma once
// The host the desktop program plays with. Screen names and vibration go to the log; the level
// order and connectivity come from the program's options; the more-games call opens the page set
// in More_Games_URL through the engine's opener (and so behind the parental gate). Ads are either off (the
// host says no icon ad is loaded and the banner is 0 high) or drawn as labelled frames: every request is
// written into `ads`, which the program reads each frame to draw where the ad would be.
#include <string>
#include <vector>

#include "bridge/host.h"
#include "engine/core/math.h"

class BuiltinHost : public host::Host {
 public:
  enum class Ads { Off, Frames };
  struct Options {
    std::string level_order;  // "" = let the level map use its default order
    bool online = false;
    Ads ads = Ads::Off;
    int banner_height = 50;  // reported in frames mode (pixels)
  };

  // What the game has asked for so far. Icon rectangle in screen pixels (y from the bottom), as
  // the game passes it.
  struct AdState {
    bool banner_top = false;
    bool rectangle = false;
    int rectangle_position = 0;
    bool icon = false;
    int icon_x = 0, icon_y = 0, icon_w = 0, icon_h = 0;
    int interstitials = 0;          // requests so far
    double last_interstitial = -1;  // engine time of the last request, -1 = none
    int overlays = 0;
    double last_overlay = -1;
    int more_apps = 0;
  };
  AdState ads;

  // A frame to draw: its label and where, in design units.
  struct Frame {
    std::string label;
    eng::Rect rect;
  };
  // The ads showing at engine time `now`. A full-screen ad shows for `full_screen_seconds` after
  // its request. Nothing in off mode.
  std::vector<Frame> frames(double now, double full_screen_seconds = 1.5) const;

  explicit BuiltinHost(Options o);
  const Options& options() const { return options_; }
  void set_online(bool online) { options_.online = online; }
  void set_level_order(std::string order) { options_.level_order = std::move(order); }

  std::optional<host::Method> find(const std::string& class_path, const std::string& method,
                                   const std::string& signature) override;

 private:
  Options options_;
  host::Value handle(const std::string& method, const std::vector<host::Value>& args);
};
