#include "engine/platform/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/log.h"

namespace eng {
namespace {

constexpr const char* kFileName = "settings.txt";
constexpr const char* kTag = "settings";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether `s` is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view s) {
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
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool has_control(std::string_view s) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  }
  return false;
}

bool valid_key(std::string_view key) {
  return !key.empty() && key == trim(key) && key.front() != '#' && key.find('=') == std::string_view::npos &&
         !has_control(key) && valid_utf8(key);
}

bool write_all(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// mkdir -p
bool make_dirs(const std::string& dir) {
  if (dir.empty()) return false;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  ::close(fd);
  return ok;
}

std::string temp_prefix() { return std::string(kFileName) + ".tmp-"; }

// Temporary files left by writers that died mid-write. Files of live processes are left alone.
void remove_stale_temps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = temp_prefix();
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    std::string digits(name.substr(prefix.size()));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      ::unlink((dir + "/" + std::string(name)).c_str());
    }
  }
  ::closedir(d);
}

// Moves a broken file to "<path>.broken-<n>" with the first free n. Returns the new name, or ""
// (and sets `err`) if it could not be moved.
std::string move_aside(const std::string& path, int* err) {
  for (int n = 1; n < 10000; ++n) {
    std::string target = path + ".broken-" + std::to_string(n);
    // link() never replaces an existing file, so an older broken copy is never lost.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    // No hard links here (or a folder in the way): rename into a name that is free.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    *err = errno;
    return "";
  }
  *err = EEXIST;
  return "";
}

}  // namespace

Settings::Settings(std::string dir) : dir_(std::move(dir)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  if (dir_.empty()) return;
  path_ = dir_ + "/" + kFileName;
  load();
}

void Settings::load() {
  remove_stale_temps(dir_);
  // Never blocks: a FIFO or a device in place of the file would otherwise hang the start-up.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return;  // first run: nothing stored yet
  std::string text;
  int read_err = 0;
  std::string why;
  struct stat st {};
  if (fd < 0) {
    read_err = errno;
  } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    read_err = EINVAL;
    why = "not a regular file";
    ::close(fd);
  } else {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        read_err = errno;
        break;
      }
      if (n == 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      if (text.size() > (1u << 20)) {  // a settings file is a few lines; this is not one
        read_err = EFBIG;
        break;
      }
    }
    ::close(fd);
  }
  std::optional<std::map<std::string, std::string>> parsed;
  if (read_err == 0) parsed = parse(text);
  if (parsed) {
    values_ = std::move(*parsed);
    return;
  }
  if (why.empty()) why = read_err ? std::strerror(read_err) : "not a settings file";
  int move_err = 0;
  std::string moved = move_aside(path_, &move_err);
  if (!moved.empty()) {
    log(kTag, "%s could not be read (%s); using defaults, the old file is kept as %s", path_.c_str(),
        why.c_str(), moved.c_str());
  } else {
    write_blocked_ = true;
    log(kTag, "%s could not be read (%s) nor moved aside (%s); using defaults and leaving the file as it is",
        path_.c_str(), why.c_str(), std::strerror(move_err));
  }
}

std::optional<std::map<std::string, std::string>> Settings::parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!valid_utf8(text)) return std::nullopt;
  std::map<std::string, std::string> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (has_control(line)) return std::nullopt;
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) return std::nullopt;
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
    if (c < 0x20 || c == 0x7f) ch = ' ';
  }
  if (!valid_utf8(value)) {
    log(kTag, "ignored a value for \"%s\" that is not UTF-8 text", key.c_str());
    return;
  }
  values_[key] = std::string(trim(value));
}

bool Settings::has(const std::string& key) const { return values_.count(key) > 0; }

bool Settings::flush() {
  if (dir_.empty()) return true;
  if (write_blocked_) {
    log_once(kTag, "not saving: " + path_ + " is broken and could not be moved aside");
    return false;
  }
  if (!make_dirs(dir_)) return write_failed("cannot create folder " + dir_ + ": " + std::strerror(errno));
  // Write a complete copy next to the file, make it durable, then swap it in with rename, which
  // either happens or does not: a crash at any point leaves the old file or the new one.
  const std::string tmp = dir_ + "/" + temp_prefix() + std::to_string(::getpid());
  const std::string data = serialise(values_);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return write_failed("cannot write " + tmp + ": " + std::strerror(errno));
  bool ok = write_all(fd, data) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return write_failed("cannot save " + path_ + ": " + std::strerror(err));
  }
  if (write_failing_) log(kTag, "%s saved again", path_.c_str());
  write_failing_ = false;
  // The rename itself is only durable once the folder is synced.
  if (!sync_dir(dir_)) log_once(kTag, "cannot sync folder " + dir_ + ": " + std::strerror(errno));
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
