#pragma once
// Key-value settings (booleans and short texts), kept by a settings store. A corrupt or
// unreadable store gives defaults with one log line and is put aside (never silently
// overwritten).
//
// Text format: UTF-8, one "key=value" a line; '#' starts a comment line; blank lines are
// skipped and blanks around keys and values are not kept. Values: "true", "false" or any text
// without a newline. A line without '=' (or with an empty key), a NUL or other control byte, or
// text that is not UTF-8 makes the whole text corrupt.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Where the settings text lives: a file on the desktop (FileSettingsStore); a browser's local
// storage or a phone's preferences can implement the same three calls.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  struct Stored {
    bool found = false;  // false on a first run: nothing stored yet
    std::string text;
    std::string error;  // set when something is stored but cannot be read
  };
  virtual Stored load() = 0;
  // Moves stored data that is not a settings text out of the way of the next save. Returns
  // where it was kept, or "" (and sets `error`) when it could not be moved.
  virtual std::string put_aside(std::string* error) = 0;
  // Replaces what is stored with `text`, whole or not at all. False (and `error` set) on failure.
  virtual bool save(const std::string& text, std::string* error) = 0;
  // Where the settings are, for log lines ("/home/x/.local/share/tobrella/settings.txt").
  virtual std::string where() const = 0;
};

// The desktop's store: the file "settings.txt" in a folder, written atomically (a temporary file
// in the same folder, flushed to disk, then renamed over the old one), so a crash mid-write
// leaves either the old or the new content. Anything that is not a regular file (a FIFO, a
// folder, a device) is opened without blocking and put aside like a corrupt file.
class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::string dir);
  Stored load() override;
  std::string put_aside(std::string* error) override;
  bool save(const std::string& text, std::string* error) override;
  std::string where() const override { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

class Settings {
 public:
  // `store` null = in memory only (nothing written).
  explicit Settings(std::shared_ptr<SettingsStore> store = nullptr);
  // The file store in `dir`; empty = in memory only.
  explicit Settings(const std::string& dir) : Settings(file_store(dir)) {}
  // A FileSettingsStore for `dir`, or null for "".
  static std::shared_ptr<SettingsStore> file_store(const std::string& dir);

  // "true" / "false" (also "1" / "0"); anything else, or no such key, gives `fallback`.
  bool get_bool(const std::string& key, bool fallback = false) const;
  void set_bool(const std::string& key, bool value);
  std::string get_text(const std::string& key, const std::string& fallback = "") const;
  void set_text(const std::string& key, const std::string& value);
  bool has(const std::string& key) const;
  // Saves now. Returns false if it could not be saved; a run of failures is logged once.
  bool flush();

  // Where the settings are kept ("" in memory).
  std::string path() const { return store_ ? store_->where() : std::string(); }

  // Parses the text format; nullopt if the text is not valid settings.
  static std::optional<std::map<std::string, std::string>> parse(std::string_view text);
  static std::string serialise(const std::map<std::string, std::string>& values);

  // Default folder following the desktop's conventions ($XDG_DATA_HOME/tobrella or
  // ~/.local/share/tobrella). The file store creates it when it is missing.
  static std::string default_dir();

 private:
  std::shared_ptr<SettingsStore> store_;
  std::map<std::string, std::string> values_;
  // Set when broken stored data could not be put aside: it is then never written over.
  bool write_blocked_ = false;
  // The last save failed (its failure was logged; the next ones are not until one works).
  bool write_failing_ = false;

  void load();
  void set_value(const std::string& key, std::string value);
  bool write_failed(const std::string& message);
};

}  // namespace eng
