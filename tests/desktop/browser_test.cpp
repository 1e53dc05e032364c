// The desktop's page opener: xdg-open (or gio open) run directly with the address as its one
// argument, never through a shell; nothing runs for anything but an http or https address.
#include "desktop/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"

namespace {

namespace fs = std::filesystem;

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tb_browser_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "gio_only");
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    sink_ = eng::add_log_sink([this](const std::string& tag, const std::string& text) {
      if (tag == "url") logs_.push_back(text);
    });
  }
  void TearDown() override {
    eng::remove_log_sink(sink_);
    ::setenv("PATH", old_path_.c_str(), 1);
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // A stand-in opener that writes each argument it got on a line of its own.
  void fake(const fs::path& folder, const std::string& name) {
    const fs::path p = folder / name;
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                     << (dir_ / "args.txt").string() << ".tmp\"\n/bin/mv \"" << (dir_ / "args.txt").string()
                     << ".tmp\" \"" << (dir_ / "args.txt").string() << "\"\n";
    ::chmod(p.c_str(), 0755);
  }
  // The arguments the fake got (waits a moment for it to run), or nothing.
  std::vector<std::string> args(double wait_s = 5.0) {
    const fs::path f = dir_ / "args.txt";
    for (int i = 0; i < wait_s * 100 && !fs::exists(f); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> out;
    std::ifstream in(f);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  fs::path dir_;
  std::string old_path_;
  int sink_ = -1;
  std::vector<std::string> logs_;
};

}  // namespace

TEST_F(Browser, PrefersXdgOpenThenGioAndFindsOnlyWhatIsOnTheAbsolutePath) {
  fake(dir_ / "bin", "xdg-open");
  fake(dir_ / "bin", "gio");
  fake(dir_ / "gio_only", "gio");
  const std::string a = "https://example.org/privacy";
  const std::string bin = (dir_ / "bin").string(), gio = (dir_ / "gio_only").string();
  struct Case {
    std::string path;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {bin, {bin + "/xdg-open", a}},
      {gio + ":" + bin, {bin + "/xdg-open", a}},  // xdg-open wherever it
                                                  // is, before gio
      {gio, {gio + "/gio", "open", a}},
      {"/nonexistent:" + bin, {bin + "/xdg-open", a}},
      {"", {}},
      {"relative/bin:.", {}},  // a relative PATH entry is never searched
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::browser_command(a, c.path), c.command) << c.path;
}

TEST_F(Browser, RunsTheOpenerWithTheAddressAsItsOneArgumentAndNoShell) {
  fake(dir_ / "bin", "xdg-open");
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  // Text a shell would act on stays part of the one argument.
  const std::string address = "https://example.org/p?a=1&b=$(touch${IFS}pwned);x=`id`|y";
  ASSERT_TRUE(desktop::open_in_browser(address));
  EXPECT_EQ(args(), std::vector<std::string>{address});
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(Browser, RefusesWhatIsNotAWebAddressAndSaysSoWhenThereIsNoOpener) {
  fake(dir_ / "bin", "xdg-open");
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-h", "https://exa mple.org"}) {
    EXPECT_FALSE(desktop::open_in_browser(bad)) << bad;
  }
  EXPECT_TRUE(args(0.3).empty()) << "nothing ran";
  ::setenv("PATH", (dir_ / "nothing_here").c_str(), 1);
  logs_.clear();
  EXPECT_FALSE(desktop::open_in_browser("https://example.org/"));
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_EQ(logs_[0], "cannot open https://example.org/: neither xdg-open nor gio is installed");
}
