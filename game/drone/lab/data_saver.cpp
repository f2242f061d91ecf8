/*
 * Collects float rows in one flat array, turns them into comma-separated text on disk, and reads
 * two rows back from the same format. For writing, addLine appends to values and moves counter,
 * text formats the counted rows, and saveOnFile puts the result in place through a temporary file.
 * For reading, readFile goes through readPath, which loads the whole file and hands it to parse;
 * parse cuts it into lines and fields and stops at the first failure.
 */
#include "game/drone/lab/data_saver.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace drone {

dataSaver::dataSaver(ResultsFolder folder, std::string name, std::vector<std::string> attrs)
    : attributes(std::move(attrs)),
      filename(std::move(name)),
      folder_(std::move(folder)) {
  // Room for every row up front, so that adding a row never allocates; the memory is touched only
  // as rows arrive.
  values.reserve(static_cast<std::size_t>(maxRows) * attributes.size());
}

// Keeps values.size() equal to counter times the number of columns. The number of attributes must
// therefore not change once rows are in, as the row offsets here and in text are computed from its
// current size.
bool dataSaver::addLine(std::span<const float> valLine) {
  if (counter >= maxRows) {
    if (!warnedFull_) engine::Log::Warning("[dataSaver.addLine] {} holds {} rows already; later rows are dropped", filename, maxRows);
    warnedFull_ = true;
    return false;
  }
  const std::size_t columns = attributes.size();
  const std::size_t n = valLine.size() < columns ? valLine.size() : columns;
  // Growing by a whole zeroed row first is what leaves missing columns at 0: with three columns
  // and two values given, the third stays 0.0.
  values.resize(values.size() + columns, 0.0f);
  float* row = values.data() + static_cast<std::size_t>(counter) * columns;
  for (std::size_t c = 0; c < n; ++c) row[c] = valLine[c];
  ++counter;
  return true;
}

std::string dataSaver::text() const {
  std::string out;
  for (const std::string& a : attributes) {
    out += a;
    out += ", ";
  }
  out += '\n';
  const std::size_t columns = attributes.size();
  for (int r = 0; r < counter; ++r) {
    const float* row = values.data() + static_cast<std::size_t>(r) * columns;
    for (std::size_t c = 0; c < columns; ++c) {
      out += formatNumber(row[c]);
      out += ", ";
    }
    out += '\n';
  }
  return out;
}

bool dataSaver::saveOnFile() const {
  namespace fs = std::filesystem;
  const fs::path target = path();
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Written beside and renamed over, so that a reader never sees half a file.
  const fs::path temporary = target.string() + ".tmp";
  {
    // The inner block closes the stream before the rename, which some platforms refuse for a file
    // that is still open.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text();
    // Forces buffered bytes out so that a late write error, such as a full disk, is seen by the
    // test below rather than lost in the destructor.
    out.flush();
    if (!out) {
      engine::Log::Error("[dataSaver.saveOnFile] cannot write {}", target.string());
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    engine::Log::Error("[dataSaver.saveOnFile] cannot write {}: {}", target.string(), ec.message());
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

namespace {

// Yields one more field than there are commas, so even an empty line gives one empty field and the
// result is never empty. The views point into the caller's text.
std::vector<std::string_view> SplitAtCommas(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view field, float& out) {
  field = Trim(field);
  if (field.empty()) return false;
  // from_chars does not accept a leading plus sign.
  if (field.front() == '+') field.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  // The whole field must be consumed, so "1.5x" fails although from_chars can read 1.5 from it.
  return ec == std::errc() && ptr == field.data() + field.size();
}

bool Fail(std::string* problem, std::string message) {
  if (problem) *problem = std::move(message);
  return false;
}

}  // namespace

std::optional<TwoRows> dataReader::parse(const std::string& text, const std::string& name, std::string* problem) {
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  if (lines.size() < 3) {
    Fail(problem, name + ": needs a header line and two data rows, has " + std::to_string(lines.size()) + " line(s)");
    return std::nullopt;
  }
  const std::vector<std::string_view> first = SplitAtCommas(lines[1]);
  const std::vector<std::string_view> second = SplitAtCommas(lines[2]);
  // Drops the field after the last comma: "1.5, 2, " splits into three fields and n becomes 2. The
  // subtraction cannot wrap because SplitAtCommas returns at least one field.
  const size_t n = first.size() - 1;
  if (n == 0) {
    Fail(problem, name + ": line 2 holds no value");
    return std::nullopt;
  }
  TwoRows rows;
  const std::vector<std::string_view>* source[2] = {&first, &second};
  for (int r = 0; r < 2; ++r) {
    const auto& fields = *source[r];
    // The second row may be longer than the first, its extra fields being ignored, but it may not
    // be shorter than n.
    if (fields.size() < n) {
      Fail(problem, name + ": line " + std::to_string(r + 2) + " has " + std::to_string(fields.size()) +
                        " field(s), line 2 has " + std::to_string(n));
      return std::nullopt;
    }
    rows[static_cast<size_t>(r)].resize(n);
    for (size_t c = 0; c < n; ++c) {
      if (!ParseNumber(fields[c], rows[static_cast<size_t>(r)][c])) {
        Fail(problem, name + ": line " + std::to_string(r + 2) + ", field " + std::to_string(c + 1) + " (\"" +
                          std::string(Trim(fields[c])) + "\") is not a number");
        return std::nullopt;
      }
    }
  }
  return rows;
}

std::optional<TwoRows> dataReader::readPath(const std::string& path, std::string* problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(problem, path + ": no such file");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, problem);
}

std::optional<TwoRows> dataReader::readFile(const ResultsFolder& folder, const std::string& filename,
                                            std::string* problem) {
  return readPath(folder.csvPath(filename), problem);
}

}  // namespace drone
