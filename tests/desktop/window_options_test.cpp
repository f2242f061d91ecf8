// The window's command-line options: --window-size takes WIDTHxHEIGHT within bounds and refuses
// anything else with one line and status 2; --fullscreen is a flag.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Runs the parser on the arguments with a program name put in front, as in a real argv, and hands
// back what it wrote to std::cerr. The argv pointers point into the strings of args, so args must
// not change once they are collected.
app::ParseResult Parse(std::vector<std::string> args, std::string* err) {
  args.insert(args.begin(), "tidefire");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream captured;
  std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
  app::ParseResult r = app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  // The old buffer has to be back before captured is destroyed, or later error output would go to
  // a dead buffer.
  std::cerr.rdbuf(old);
  *err = captured.str();
  return r;
}

TEST(WindowOptions, SizesAreTakenOrRefusedWithOneLine) {
  struct Case {
    const char* value;
    int width, height;  // 0: refused
  };
  for (Case c : {Case{"400x1000", 400, 1000}, Case{"1200X700", 1200, 700}, Case{"64x64", 64, 64}, Case{"63x500", 0, 0},
                 Case{"400x20000", 0, 0}, Case{"400 by 1000", 0, 0}, Case{"400x1000x3", 0, 0}, Case{"-400x1000", 0, 0},
                 Case{"", 0, 0}}) {
    SCOPED_TRACE(c.value);
    std::string err;
    const app::ParseResult r = Parse({"--window-size", c.value}, &err);
    if (c.width) {
      EXPECT_FALSE(r.done);
      EXPECT_EQ(r.options.windowWidth, c.width);
      EXPECT_EQ(r.options.windowHeight, c.height);
    } else {
      EXPECT_TRUE(r.done);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_NE(err.find("--window-size"), std::string::npos) << err;
      // The first newline is also the last character, so there is exactly one line. For an empty
      // text both sides would be npos, so the check above is needed too.
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
  }
  std::string err;
  EXPECT_TRUE(Parse({"--fullscreen"}, &err).options.fullscreen);
  EXPECT_FALSE(Parse({}, &err).options.fullscreen);
}

}  // namespace
