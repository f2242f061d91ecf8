#pragma once
// The sandbox's table files: comma-separated, every value followed by ", " (the last one too),
// numbers in the general format with up to seven significant digits (see formatNumber).
//
// `dataSaver` collects rows of floats and writes them with a header line of column names.
// `dataReader` takes back the first two data rows of such a file.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/drone/lab/results_folder.h"

namespace drone {

class dataSaver {
 public:
  static constexpr int maxRows = 50000;

  // The file will be folder/filename.csv; filename may begin with a sub-folder.
  dataSaver(ResultsFolder folder, std::string filename, std::vector<std::string> attributes);

  // Writes valLine into the next row, column by column; values beyond the columns are dropped and
  // missing ones stay 0. A row beyond maxRows is dropped (logged once); false then.
  bool addLine(std::span<const float> valLine);
  bool addLine(std::initializer_list<float> valLine) { return addLine(std::span<const float>(valLine.begin(), valLine.size())); }
  // Replaces the file with the header and every row added so far. Rows are kept, so a later write
  // repeats them. False (and logged) when the file cannot be written.
  bool saveOnFile() const;
  // The file's text as saveOnFile writes it.
  std::string text() const;
  std::string path() const { return folder_.csvPath(filename); }

  std::vector<std::string> attributes;
  std::vector<float> values;  // counter x attributes.size(), row-major; room for maxRows rows
  std::string filename;
  int counter = 0;

 private:
  ResultsFolder folder_;
  bool warnedFull_ = false;
};

// The first two data rows of a table file: row 0 and row 1, each of n numbers, n being the field
// count of the first data row without the empty field after its trailing ", ".
using TwoRows = std::array<std::vector<float>, 2>;

class dataReader {
 public:
  // folder/filename.csv. Nothing for a missing file. A file that is there but cannot be read as two
  // data rows of numbers also gives nothing; `problem`, when given, receives why.
  static std::optional<TwoRows> readFile(const ResultsFolder& folder, const std::string& filename,
                                         std::string* problem = nullptr);
  // The same for a file named by its full path.
  static std::optional<TwoRows> readPath(const std::string& path, std::string* problem = nullptr);
  // The same for a file's text (for messages, `name` names it).
  static std::optional<TwoRows> parse(const std::string& text, const std::string& name, std::string* problem);
};

}  // namespace drone
