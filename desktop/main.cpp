/*
 * Passes the arguments after the program name to desktop::run.
 */
#include <string>
#include <vector>

#include "desktop/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return desktop::run(args);
}
