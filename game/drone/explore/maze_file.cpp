/*
 * Turns a maze's JSON text into a checked MazeLayout and works out which floor cells the start can
 * reach. LoadMaze resolves a name to a path, LoadMazeFile reads the bytes, and ParseMaze checks
 * them step by step, throwing MazeFileError at the first problem. The order of the checks matters:
 * members are known to exist before they are read, and rows are known to be equally long before
 * cells are looked up by row and column.
 */
#include "game/drone/explore/maze_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace drone::maze {

namespace {

using json = nlohmann::json;

// The grid the explorer maps reaches about 250 m from the start; the mazes stay well inside it.
constexpr float kMaxReach = 200;

// Takes whole and fractional numbers alike and leaves range checks to the caller. The member must
// exist, which ParseMaze makes sure of before its first call.
float Number(const json& doc, const char* key, const std::string& file) {
  const json& v = doc.at(key);
  if (!v.is_number()) throw MazeFileError(file, fmt::format("{}: expected a number, found {}", key, v.dump()));
  return v.get<float>();
}

}  // namespace

// Fills depth-first from the start cell. A cell is flagged when it is put on the list, not when it
// is taken off, so it gets there at most once. The start must lie inside the rows, as ParseMaze
// ensures.
std::vector<bool> MazeLayout::reachableFloor() const {
  const int rowsN = rowCount(), colsN = columnCount();
  std::vector<bool> seen(static_cast<size_t>(rowsN * colsN), false);
  std::vector<std::pair<int, int>> todo{{startRow, startColumn}};
  seen[static_cast<size_t>(startRow * colsN + startColumn)] = true;
  while (!todo.empty()) {
    const auto [r, c] = todo.back();
    todo.pop_back();
    const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int nr = r + dr[k], nc = c + dc[k];
      // The bounds come first because isWall indexes the rows without a check.
      if (nr < 0 || nc < 0 || nr >= rowsN || nc >= colsN || isWall(nr, nc)) continue;
      const size_t at = static_cast<size_t>(nr * colsN + nc);
      if (seen[at]) continue;
      seen[at] = true;
      todo.emplace_back(nr, nc);
    }
  }
  return seen;
}

MazeLayout ParseMaze(const std::string& text, const std::string& file) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw MazeFileError(file, std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) throw MazeFileError(file, "expected a JSON object");
  static const char* const kKnown[] = {"name", "cell_m", "wall_height_m", "flight_height_m", "rows"};
  // Unknown members are looked for before missing ones, so a misspelt key is reported under the
  // name it has in the file.
  for (const auto& [key, value] : doc.items())
    if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
      throw MazeFileError(file, fmt::format("unknown member \"{}\"", key));
  for (const char* key : kKnown)
    if (!doc.contains(key)) throw MazeFileError(file, fmt::format("missing member \"{}\"", key));

  MazeLayout m;
  if (!doc["name"].is_string()) throw MazeFileError(file, "name: expected text");
  m.name = doc["name"].get<std::string>();
  m.cellSize = Number(doc, "cell_m", file);
  m.wallHeight = Number(doc, "wall_height_m", file);
  m.flightHeight = Number(doc, "flight_height_m", file);
  if (!(m.cellSize >= 1 && m.cellSize <= 20) || m.cellSize != std::floor(m.cellSize))
    throw MazeFileError(file, fmt::format("cell_m: expected a whole number of metres from 1 to 20, found {}", m.cellSize));
  if (!(m.flightHeight >= 1.5f && m.flightHeight <= 20))
    throw MazeFileError(file, fmt::format("flight_height_m: expected 1.5 to 20, found {}", m.flightHeight));
  // The explorer's rays leave the drone horizontally, so a wall lower than the flight height would
  // go unseen. A flight height of 2.5 m asks for walls of 3.5 to 50 m.
  if (!(m.wallHeight >= m.flightHeight + 1 && m.wallHeight <= 50))
    throw MazeFileError(file, fmt::format("wall_height_m: the walls must stand at least 1 m above the flight height "
                                          "({} m) and at most 50 m high, found {}",
                                          m.flightHeight, m.wallHeight));

  const json& rows = doc["rows"];
  if (!rows.is_array() || rows.size() < 3) throw MazeFileError(file, "rows: expected a list of at least three rows");
  int starts = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].is_string()) throw MazeFileError(file, fmt::format("rows[{}]: expected text", r));
    std::string row = rows[r].get<std::string>();
    if (row.size() < 3) throw MazeFileError(file, fmt::format("rows[{}]: a row needs at least three cells", r));
    if (!m.rows.empty() && row.size() != m.rows.front().size())
      throw MazeFileError(file, fmt::format("rows[{}]: {} cells, but rows[0] has {}", r, row.size(), m.rows.front().size()));
    for (size_t c = 0; c < row.size(); ++c) {
      const char ch = row[c];
      if (ch != '#' && ch != '.' && ch != 'S')
        throw MazeFileError(file, fmt::format("rows[{}][{}]: expected '#', '.' or 'S', found '{}'", r, c, ch));
      if (ch == 'S') {
        ++starts;
        // A second 'S' overwrites the first position; the count after the loop then refuses the
        // maze.
        m.startRow = static_cast<int>(r);
        m.startColumn = static_cast<int>(c);
      }
    }
    m.rows.push_back(std::move(row));
  }
  if (starts != 1) throw MazeFileError(file, fmt::format("rows: expected exactly one start cell 'S', found {}", starts));
  const int last = m.rowCount() - 1, lastColumn = m.columnCount() - 1;
  for (int r = 0; r <= last; ++r)
    for (int c = 0; c <= lastColumn; ++c)
      if ((r == 0 || c == 0 || r == last || c == lastColumn) && !m.isWall(r, c))
        throw MazeFileError(file, fmt::format("rows[{}][{}]: the outer border must be wall ('#'): the area must be closed", r, c));
  // Each axis is measured on its own, to the cell's centre: with 4 m cells and the start in column
  // 1, column 51 lies at 200 m and passes, column 52 at 204 m fails.
  for (int r = 0; r <= last; ++r)
    for (int c = 0; c <= lastColumn; ++c) {
      const engine::Vector3 at = m.cellCentre(r, c);
      if (std::abs(at.x) > kMaxReach || std::abs(at.z) > kMaxReach)
        throw MazeFileError(file, fmt::format("rows[{}][{}]: the maze reaches {} m from the start; at most {} m fit the "
                                              "explorer's map",
                                              r, c, std::max(std::abs(at.x), std::abs(at.z)), kMaxReach));
    }
  return m;
}

MazeLayout LoadMazeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MazeFileError(path.string(), "cannot open the file");
  std::stringstream text;
  // An empty file leaves the text empty, and ParseMaze refuses it as not valid JSON.
  text << in.rdbuf();
  return ParseMaze(text.str(), path.string());
}

MazeLayout LoadMaze(const std::filesystem::path& assetsDir, const std::string& name) {
  const std::filesystem::path path = assetsDir / "mazes" / (name + ".json");
  // The name is tested before the path, so an empty name or one holding '/' or ".." is reported as
  // unknown even if such a file exists.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
      !std::filesystem::is_regular_file(path)) {
    std::string known;
    for (const std::string& n : MazeNames(assetsDir)) known += (known.empty() ? "" : ", ") + n;
    throw MazeFileError(path.string(), fmt::format("no maze named \"{}\" (known: {})", name, known.empty() ? "none" : known));
  }
  return LoadMazeFile(path);
}

std::vector<std::string> MazeNames(const std::filesystem::path& assetsDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a missing folder gives no entries instead of an exception, and LoadMaze
  // then prints "none".
  for (const auto& e : std::filesystem::directory_iterator(assetsDir / "mazes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace drone::maze
