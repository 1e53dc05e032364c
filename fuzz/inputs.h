#pragma once
// The inputs the regression tests replay for a fuzz target: every file in
// fuzz/regressions/<target>/ (inputs that once broke something) and fuzz/corpus/<target>/ (the
// seeds), as (path, contents) pairs. A README in a folder is not an input.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, std::string>> Fuzz_Inputs(const std::string& fuzz_dir,
                                                                    const std::string& target) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* kind : {"regressions", "corpus"}) {
    const std::filesystem::path dir = std::filesystem::path(fuzz_dir) / kind / target;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file() && e.path().filename() != "README") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      out.emplace_back(f.string(), bytes.str());
    }
  }
  return out;
}
