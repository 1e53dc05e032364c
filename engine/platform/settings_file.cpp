#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/platform/log.h"
#include "engine/platform/settings.h"

// The desktop's settings file (POSIX: fsync, rename, link, kill(pid, 0)).
namespace eng {
namespace {

constexpr const char* kFileName = "settings.txt";
constexpr const char* kTag = "settings";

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

FileSettingsStore::FileSettingsStore(std::string dir) : dir_(std::move(dir)), path_(dir_ + "/" + kFileName) {}

SettingsStore::Stored FileSettingsStore::load() {
  Stored out;
  remove_stale_temps(dir_);
  // Never blocks: a FIFO or a device in place of the file would otherwise hang the start-up.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return out;  // first run: nothing stored yet
  out.found = true;
  struct stat st {};
  if (fd < 0) {
    out.error = std::strerror(errno);
  } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = "not a regular file";
    ::close(fd);
  } else {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        out.error = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      out.text.append(buf, static_cast<std::size_t>(n));
      if (out.text.size() > (1u << 20)) {  // a settings file is a few lines; this is not one
        out.error = std::strerror(EFBIG);
        break;
      }
    }
    ::close(fd);
  }
  return out;
}

std::string FileSettingsStore::put_aside(std::string* error) {
  int err = 0;
  std::string moved = move_aside(path_, &err);
  if (moved.empty() && error) *error = std::strerror(err);
  return moved;
}

bool FileSettingsStore::save(const std::string& data, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (!make_dirs(dir_)) return fail("cannot create folder " + dir_ + ": " + std::strerror(errno));
  // Write a complete copy next to the file, make it durable, then swap it in with rename, which
  // either happens or does not: a crash at any point leaves the old file or the new one.
  const std::string tmp = dir_ + "/" + temp_prefix() + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + tmp + ": " + std::strerror(errno));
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
    return fail("cannot save " + path_ + ": " + std::strerror(err));
  }
  // The rename itself is only durable once the folder is synced.
  if (!sync_dir(dir_)) log_once(kTag, "cannot sync folder " + dir_ + ": " + std::strerror(errno));
  return true;
}

}  // namespace eng
