#pragma once
// Key-value settings store (booleans and short texts). The file is written atomically:
// a temporary file in the same folder, flushed to disk, then renamed over the old one, so a
// crash mid-write leaves either the old or the new content. A corrupt or unreadable file gives
// defaults with one log line and is moved aside (never silently overwritten); so is anything that
// is not a regular file (a FIFO, a folder, a device), which is opened without blocking.
//
// File format: UTF-8 text, one "key=value" a line; '#' starts a comment line; blank lines are
// skipped and blanks around keys and values are not kept. Values: "true", "false" or any text
// without a newline. A line without '=' (or with an empty key), a NUL or other control byte, or
// text that is not UTF-8 makes the whole file corrupt.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Settings {
 public:
  // `dir` holds the file "settings.txt"; empty = in memory only (nothing written).
  explicit Settings(std::string dir = "");

  // "true" / "false" (also "1" / "0"); anything else, or no such key, gives `fallback`.
  bool get_bool(const std::string& key, bool fallback = false) const;
  void set_bool(const std::string& key, bool value);
  std::string get_text(const std::string& key, const std::string& fallback = "") const;
  void set_text(const std::string& key, const std::string& value);
  bool has(const std::string& key) const;
  // Writes the file now. Returns false if it could not be written; a run of failures is logged
  // once.
  bool flush();

  const std::string& path() const { return path_; }

  // Parses the file format; nullopt if the text is not a valid settings file.
  static std::optional<std::map<std::string, std::string>> parse(std::string_view text);
  static std::string serialise(const std::map<std::string, std::string>& values);

  // Default folder following the desktop's conventions ($XDG_DATA_HOME/tobrella or
  // ~/.local/share/tobrella). flush() creates it when it is missing.
  static std::string default_dir();

 private:
  std::string dir_;
  std::string path_;
  std::map<std::string, std::string> values_;
  // Set when a broken file could not be moved aside: it is then never written over.
  bool write_blocked_ = false;
  // The last save failed (its failure was logged; the next ones are not until one works).
  bool write_failing_ = false;

  void load();
  void set_value(const std::string& key, std::string value);
  bool write_failed(const std::string& message);
};

}  // namespace eng
