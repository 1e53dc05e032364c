#pragma once
// Small files for tests: a temporary folder that removes itself, and real PNG pictures of a
// chosen size (so the engine finds them and reads their size).
#include <string>

class Temp_Folder {
 public:
  Temp_Folder();
  ~Temp_Folder();
  Temp_Folder(const Temp_Folder&) = delete;
  Temp_Folder& operator=(const Temp_Folder&) = delete;
  const std::string& path() const { return path_; }
  // Writes `content` to path()/name; returns the full path.
  std::string write(const std::string& name, const std::string& content) const;
  // Writes a plain white w x h PNG picture; returns the full path.
  std::string write_png(const std::string& name, int w, int h) const;

 private:
  std::string path_;
};

// A valid RGBA PNG file of w x h pixels, all white.
std::string Make_Png(int w, int h);
