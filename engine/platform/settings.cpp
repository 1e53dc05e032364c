/*
 * Keeps settings as a map of strings in memory and turns it into text and back. The constructor
 * loads once through the store; after that the getters and setters touch only the map, and a
 * change reaches the store when flush() is called. A stored text that cannot be read or parsed is
 * moved aside first, and if even that fails a flag makes flush() refuse, so the broken data is not
 * written over. The checks on keys and values in set_value() keep to what parse() accepts.
 */
#include "engine/platform/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/platform/log.h"

namespace eng {
namespace {

constexpr const char* kTag = "settings";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The result still points into the caller's text, so it is valid only as long as that text is.
  return s;
}

// Whether `s` is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view s) {
  // Example: E2 82 AC starts with cp = 2, becomes 130 after the second byte and 8364 (U+20AC)
  // after the third.
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is malformed; this also keeps the loop below
    // inside the view.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, which is
    // below 0x80, so it is refused as overlong.
    static const std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool has_control(std::string_view s) {
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  }
  return false;
}

bool valid_key(std::string_view key) {
  // Each condition matches something parse() would do to the line: trim the key, skip it as a
  // comment, split it at the wrong '=' or reject the whole text.
  return !key.empty() && key == trim(key) && key.front() != '#' && key.find('=') == std::string_view::npos &&
         !has_control(key) && valid_utf8(key);
}

}  // namespace

Settings::Settings(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {
  if (store_) load();
}

std::shared_ptr<SettingsStore> Settings::file_store(const std::string& dir) {
  // Trailing slashes go, so "/home/x//" becomes "/home/x", but a lone "/" stays the root folder.
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty()) return nullptr;
  return std::make_shared<FileSettingsStore>(d);
}

void Settings::load() {
  SettingsStore::Stored stored = store_->load();
  if (!stored.found) return;  // first run: nothing stored yet
  std::optional<std::map<std::string, std::string>> parsed;
  if (stored.error.empty()) parsed = parse(stored.text);
  if (parsed) {
    values_ = std::move(*parsed);
    return;
  }
  const std::string why = stored.error.empty() ? "not a settings file" : stored.error;
  const std::string where = store_->where();
  std::string move_error;
  // Has to happen before the first save, which would otherwise replace the only copy of the user's
  // file.
  std::string moved = store_->put_aside(&move_error);
  if (!moved.empty()) {
    log(kTag, "%s could not be read (%s); using defaults, the old file is kept as %s", where.c_str(),
        why.c_str(), moved.c_str());
  } else {
    write_blocked_ = true;
    log(kTag, "%s could not be read (%s) nor moved aside (%s); using defaults and leaving the file as it is",
        where.c_str(), why.c_str(), move_error.c_str());
  }
}

std::optional<std::map<std::string, std::string>> Settings::parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!valid_utf8(text)) return std::nullopt;
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    // Without a newline nl is npos, so the last line takes the rest of the text and the loop then
    // ends.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Accepts CRLF files. It must come before the control check, which rejects a '\r' anywhere
    // else in the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (has_control(line)) return std::nullopt;
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) return std::nullopt;
    // Only the first '=' splits, so "a = b=c" stores "b=c" under "a". When a key is repeated the
    // last line wins.
    out[std::string(key)] = std::string(trim(line.substr(eq + 1)));
  }
  return out;
}

std::string Settings::serialise(const std::map<std::string, std::string>& values) {
  std::string out = "# Tobrella settings\n";
  for (const auto& [key, value] : values) {
    out += key;
    out += '=';
    out += value;
    out += '\n';
  }
  return out;
}

std::string Settings::default_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the desktop's rules and are ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tobrella";
  const char* home = std::getenv("HOME");
  std::string base;
  // An empty HOME counts as unset; next comes the home folder in the user database, then the
  // current folder.
  if (home && home[0] != '\0') {
    base = home;
  } else if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    base = pw->pw_dir;
  } else {
    base = ".";
  }
  return base + "/.local/share/tobrella";
}

bool Settings::get_bool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The comparison is exact: "True" or "yes" gives the fallback.
  if (it->second == "true" || it->second == "1") return true;
  if (it->second == "false" || it->second == "0") return false;
  return fallback;
}

void Settings::set_bool(const std::string& key, bool value) { set_value(key, value ? "true" : "false"); }

std::string Settings::get_text(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Settings::set_text(const std::string& key, const std::string& value) { set_value(key, value); }

void Settings::set_value(const std::string& key, std::string value) {
  if (!valid_key(key)) {
    log(kTag, "ignored a setting with an unusable key \"%s\"", key.c_str());
    return;
  }
  // One line per key: control characters (newlines above all) would break the file.
  for (char& ch : value) {
    auto c = static_cast<unsigned char>(ch);
    // Tabs become spaces too, although parse() would accept them.
    if (c < 0x20 || c == 0x7f) ch = ' ';
  }
  if (!valid_utf8(value)) {
    log(kTag, "ignored a value for \"%s\" that is not UTF-8 text", key.c_str());
    return;
  }
  // Trimmed now, so the value read before a save equals the one read after a reload.
  values_[key] = std::string(trim(value));
}

bool Settings::has(const std::string& key) const { return values_.count(key) > 0; }

bool Settings::flush() {
  // With no store there is nothing to write, which counts as success.
  if (!store_) return true;
  if (write_blocked_) {
    log_once(kTag, "not saving: " + store_->where() + " is broken and could not be moved aside");
    return false;
  }
  std::string error;
  if (!store_->save(serialise(values_), &error)) return write_failed(error);
  if (write_failing_) log(kTag, "%s saved again", store_->where().c_str());
  // Re-arms the log line in write_failed() for the next run of failures.
  write_failing_ = false;
  return true;
}

// A full disk or a read-only folder fails every save in the same way: say so once, and again
// only after a save has worked in between.
bool Settings::write_failed(const std::string& message) {
  if (!write_failing_) log(kTag, "%s (further failed saves are not logged)", message.c_str());
  write_failing_ = true;
  return false;
}

}  // namespace eng
