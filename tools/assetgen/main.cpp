// tb_assetgen: turns resources/catalogue.txt into the game's pictures, sounds, particle files
// and fonts.
//
//   tb_assetgen --catalogue FILE --out DIR [--art DIR] [--jobs N] [--force]
//   tb_assetgen --catalogue FILE --out DIR --contact-sheet sheet.png [--match PREFIX]
//
// Every output carries a stamp of the catalogue line that made it; an unchanged line with its
// file present is skipped, so a rebuild only redoes what changed. A file of the same name in the
// art folder is copied instead of generated (real art replaces a generated stand-in).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "audio.h"
#include "catalogue.h"
#include "draw.h"
#include "particles.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// A rebuilt generator may draw or sound differently, so its own bytes are part of every stamp.
const std::string& generator_id() {
  // The static local is computed once, at the first call, even if several workers get here
  // together, so the executable is not read again for each entry.
  static const std::string id = [] {
    auto self = read_file("/proc/self/exe");
    unsigned long long h = 1469598103934665603ull;
    if (self)
      for (unsigned char c : *self) h = (h ^ c) * 1099511628211ull;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", h);
    return std::string(buf);
  }();
  return id;
}

// The art part is present only while an art file is, so adding, changing or removing one alters
// the key and gets the entry remade.
std::string stamp_key(const Entry& e, const std::string& art_file) {
  std::string key = generator_id() + "\n" + e.line;
  std::error_code ec;
  if (!art_file.empty()) {
    key += "\nart " + std::to_string(fs::file_size(art_file, ec)) + " " +
           std::to_string(fs::last_write_time(art_file, ec).time_since_epoch().count());
  }
  // A font's source lies outside the catalogue, so its size joins the key; a source of another
  // size makes the copy run again.
  if (e.kind == "font") {
    std::string from = e.get("from");
    key += "\n" + std::to_string(fs::file_size(from, ec));
  }
  return key;
}

// Reads width and height from the fixed start of a PNG: 8 signature bytes, 8 bytes of chunk length
// and type, then two big-endian 32-bit numbers. Bytes 00 00 02 00 give 512. On false, w and h are
// left as they were.
bool png_size(const std::string& path, int* w, int* h) {
  std::ifstream f(path, std::ios::binary);
  unsigned char b[24];
  if (!f.read(reinterpret_cast<char*>(b), 24)) return false;
  if (b[0] != 0x89 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

struct Options {
  std::string catalogue, out, art, sheet, match;
  int jobs = 0;
  bool force = false;
};

// Makes one entry. Empty on success, else the reason.
std::string make(const Entry& e, const Options& opt, const std::string& tmp, bool* skipped) {
  std::string out = opt.out + "/" + e.name;
  std::string stamp = opt.out + "/.stamps/" + e.name;
  std::string art = opt.art.empty() ? "" : opt.art + "/" + e.name;
  // From here on an empty art means that the entry has to be generated.
  if (!art.empty() && !fs::exists(art)) art.clear();
  std::string key = stamp_key(e, art);
  // The stamp alone is not enough: a deleted output must be remade even though its stamp still
  // matches.
  if (!opt.force && fs::exists(out)) {
    auto old = read_file(stamp);
    if (old && *old == key) {
      *skipped = true;
      return "";
    }
  }
  // One name per extension suffices, because each worker has its own tmp and handles one entry at
  // a time.
  std::string tmp_out = tmp + "/out" + fs::path(e.name).extension().string();
  std::string err;
  std::error_code ec;
  if (!art.empty()) {
    fs::copy_file(art, tmp_out, fs::copy_options::overwrite_existing, ec);
    if (ec) err = "cannot copy " + art;
    int w = 0, h = 0;
    // Real art of another size is used all the same; the mismatch is only reported.
    if (err.empty() && e.kind == "picture" && png_size(tmp_out, &w, &h) && (w != e.width || h != e.height))
      std::fprintf(stderr, "assetgen: note: %s is %dx%d, the catalogue says %dx%d\n", art.c_str(), w, h,
                   e.width, e.height);
  } else if (e.kind == "picture") {
    err = make_picture(e, tmp_out);
  } else if (e.kind == "voice") {
    err = make_voice(e, tmp_out, tmp);
  } else if (e.kind == "effect") {
    err = make_effect(e, tmp_out, tmp);
  } else if (e.kind == "music") {
    err = make_music(e, tmp_out, tmp);
  } else if (e.kind == "particle") {
    // particle_plist may throw on a bad number; that skips the rename below, so the output stays
    // as it was.
    std::ofstream f(tmp_out, std::ios::binary);
    f << particle_plist(e);
    if (!f) err = "cannot write " + tmp_out;
  } else if (e.kind == "font") {
    fs::copy_file(e.get("from"), tmp_out, fs::copy_options::overwrite_existing, ec);
    if (ec) err = "cannot copy font " + e.get("from") + " (is its package installed?)";
  }
  if (!err.empty()) return err;
  // Move into place only when complete, so an interrupted run never leaves a half file.
  fs::rename(tmp_out, out, ec);
  // rename cannot cross file systems, so a failure falls back to copying.
  if (ec) {
    fs::copy_file(tmp_out, out, fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot place " + out;
  }
  // Written after the output is in place: a run stopped between the two leaves an old or missing
  // stamp, and the entry is made again.
  std::ofstream s(stamp, std::ios::binary);
  s << key;
  return "";
}

// Checks recipe names before any work starts, so a typo fails fast with its line number.
std::vector<std::string> check(const Catalogue& cat) {
  std::vector<std::string> errs;
  for (const auto& e : cat.entries) {
    auto where = "line " + std::to_string(e.line_no) + ": " + e.name + ": ";
    if (e.kind == "effect" && !known_effect(e.get("synth"))) errs.push_back(where + "unknown synth");
    if (e.kind == "particle" && !known_particle_style(e.get("style")))
      errs.push_back(where + "unknown style");
    if (e.kind == "voice" && e.get("say").empty()) errs.push_back(where + "say= is missing");
    if (e.kind == "font" && e.get("from").empty()) errs.push_back(where + "from= is missing");
    if (e.kind == "picture" && e.params.empty()) errs.push_back(where + "no recipe");
  }
  return errs;
}

int usage() {
  std::fprintf(stderr,
               "usage: tb_assetgen --catalogue FILE --out DIR [--art DIR] [--jobs N] [--force]\n"
               "       tb_assetgen --catalogue FILE --out DIR --contact-sheet OUT.png [--match PREFIX]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. At
    // the end of the line it gives an empty string, which for --catalogue and --out ends in usage
    // and for --jobs in 0.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--catalogue")
      opt.catalogue = value();
    else if (a == "--out")
      opt.out = value();
    else if (a == "--art")
      opt.art = value();
    else if (a == "--jobs")
      opt.jobs = std::atoi(value().c_str());
    else if (a == "--contact-sheet")
      opt.sheet = value();
    else if (a == "--match")
      opt.match = value();
    else if (a == "--force")
      opt.force = true;
    else
      return usage();
  }
  if (opt.catalogue.empty() || opt.out.empty()) return usage();

  auto text = read_file(opt.catalogue);
  if (!text) {
    std::fprintf(stderr, "assetgen: cannot read %s\n", opt.catalogue.c_str());
    return 1;
  }
  Catalogue cat = parse_catalogue(*text);
  auto errs = check(cat);
  // Parse errors go first, and both kinds are shown together, so one run lists them all.
  errs.insert(errs.begin(), cat.errors.begin(), cat.errors.end());
  if (!errs.empty()) {
    for (const auto& m : errs) std::fprintf(stderr, "%s: %s\n", opt.catalogue.c_str(), m.c_str());
    return 1;
  }

  // This mode only gathers pictures from the output folder and returns before anything is
  // generated.
  if (!opt.sheet.empty()) {
    std::vector<std::string> files;
    // rfind with position 0 is a prefix test; an empty match accepts each picture.
    for (const auto& e : cat.entries)
      if (e.kind == "picture" && e.name.rfind(opt.match, 0) == 0) files.push_back(opt.out + "/" + e.name);
    int pages = write_contact_sheet(files, opt.sheet);
    std::printf("assetgen: %zu pictures on %d page(s), first page %s\n", files.size(), pages,
                opt.sheet.c_str());
    return 0;
  }

  std::error_code ec;
  fs::create_directories(opt.out + "/.stamps", ec);
  // Lies inside the output folder so that make can normally rename instead of copy.
  std::string tmp_root = opt.out + "/.work";
  fs::create_directories(tmp_root, ec);

  auto t0 = std::chrono::steady_clock::now();
  // hardware_concurrency may return 0 when it cannot tell; the floor of 2 covers that.
  int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  // Slow jobs (music, voices) first so the pool does not end waiting on one long tail.
  std::vector<const Entry*> order;
  for (const auto& e : cat.entries) order.push_back(&e);
  auto weight = [](const Entry* e) {
    return e->kind == "music" ? 0 : e->kind == "voice" ? 1 : e->kind == "effect" ? 2 : 3;
  };
  std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) { return weight(a) < weight(b); });

  std::atomic<size_t> next{0};
  std::atomic<int> made{0}, skipped{0};
  std::mutex log_mutex;
  std::vector<std::string> failures;
  std::vector<std::thread> pool;
  for (int w = 0; w < jobs; ++w) {
    pool.emplace_back([&, w] {
      // The process id keeps two runs on one output folder from sharing work files.
      std::string tmp = tmp_root + "/" + std::to_string(getpid()) + "-" + std::to_string(w);
      std::error_code e2;
      fs::create_directories(tmp, e2);
      // Each fetch hands out an index once; a worker stops at the first one past the end.
      for (size_t i; (i = next++) < order.size();) {
        bool skip = false;
        std::string err;
        // An exception leaving a thread would end the whole program, so it becomes a failure of
        // this entry.
        try {
          err = make(*order[i], opt, tmp, &skip);
        } catch (const std::exception& ex) {
          err = ex.what();
        }
        // Guards failures, which the workers append to; make runs outside the lock.
        std::lock_guard<std::mutex> lock(log_mutex);
        if (!err.empty()) {
          failures.push_back(order[i]->name + ": " + err);
        } else if (skip) {
          ++skipped;
        } else {
          ++made;
        }
      }
      fs::remove_all(tmp, e2);
    });
  }
  for (auto& t : pool) t.join();
  // remove deletes only an empty folder, so the work files of another run stay.
  fs::remove(tmp_root, ec);

  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (const auto& f : failures) std::fprintf(stderr, "assetgen: %s\n", f.c_str());
  std::printf("assetgen: %zu assets (%d made, %d unchanged, %zu failed) in %.1f s with %d jobs\n",
              cat.entries.size(), made.load(), skipped.load(), failures.size(), secs, jobs);
  return failures.empty() ? 0 : 1;
}
