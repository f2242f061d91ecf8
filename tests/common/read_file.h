#pragma once
// Reading whole files back in tests.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test_files {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file below `dir` by its name relative to `dir`, with its bytes.
inline std::map<std::string, std::string> Files(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).string()] = ReadAll(e.path());
  return out;
}

}  // namespace test_files
