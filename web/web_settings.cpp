#include "web/web_settings.h"

#include <cstdlib>

extern "C" {
// The stored settings as a settings text ("" when nothing is stored or storage is off); the
// caller frees it.
char* tb_storage_load();
// 1 when the text was kept, 0 when storage is full or switched off.
int tb_storage_save(const char* text);
}

namespace web {

eng::SettingsStore::Stored BrowserSettingsStore::load() {
  Stored stored;
  char* raw = tb_storage_load();
  if (raw) {
    stored.text = raw;
    std::free(raw);
  }
  stored.found = !stored.text.empty();
  return stored;
}

std::string BrowserSettingsStore::put_aside(std::string* error) {
  if (error) error->clear();
  return where();
}

bool BrowserSettingsStore::save(const std::string& text, std::string* error) {
  if (tb_storage_save(text.c_str())) return true;
  if (error) *error = "the browser's storage is full or switched off";
  return false;
}

}  // namespace web
