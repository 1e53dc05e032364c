#pragma once
// The browser's settings store: the page's localStorage, one entry per settings key
// ("tobrella:SoundOn" = "true", see web/page/page.js), so the switches survive a reload. Storage
// that is switched off or full never stops the game: loading then finds nothing (the defaults),
// and a save that cannot be kept reports it, for the settings' one log line.
#include <string>

#include "engine/platform/settings.h"

namespace web {

class BrowserSettingsStore : public eng::SettingsStore {
 public:
  Stored load() override;
  // The page hands over only lines a settings text can hold, so there is never anything to move.
  std::string put_aside(std::string* error) override;
  bool save(const std::string& text, std::string* error) override;
  std::string where() const override { return "the browser's storage"; }
};

}  // namespace web
