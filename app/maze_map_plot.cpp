/*
 * Draws an explored maze as a picture, once into an image surface for the PNG and once into a
 * vector surface for the SVG. Both go through the same drawing routine with the same frame, which
 * turns world metres into page positions, so the two files show the same map. Layers are painted
 * from the bottom up: grid, true walls, graph, start and captions. The PNG is finished first, and
 * a failure there ends the work before the SVG is begun.
 */
#include "app/maze_map_plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <fmt/format.h>

namespace app {

namespace {

constexpr double kPixelsPerMetre = 8;
constexpr double kMargin = 24;
// Extra strip above the map for the two caption lines, on top of the margin.
constexpr double kTitle = 40;

// World x runs to the right on the page, but world z runs up while page y runs down, hence the
// reversed subtraction. With x0 = -1, x = 1 lands at 24 + 2 * 8 = 40; with z1 = 3, z = 1 lands at
// 40 + 24 + 2 * 8 = 80.
struct Frame {
  double x0 = 0, z1 = 0;  // world x of the left edge, world z of the top edge
  double X(double x) const { return kMargin + (x - x0) * kPixelsPerMetre; }
  double Y(double z) const { return kTitle + kMargin + (z1 - z) * kPixelsPerMetre; }
};

// The graph may be null, which leaves out its lines and nodes and gives a node count of 0 in the
// title.
void Draw(cairo_t* cr, const drone::maze::MazeLayout& maze, const drone::dataCollector::Data& grid,
          const drone::maze::Graph* graph, const Frame& f, double width, double height) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double half = maze.cellSize / 2;
  const double x0 = f.x0, x1 = x0 + static_cast<double>(maze.columnCount()) * maze.cellSize;
  // Row 0 is the top row, so the bottom edge lies the full height of the rows below z1.
  const double z1 = f.z1, z0 = z1 - static_cast<double>(maze.rowCount()) * maze.cellSize;
  // The grid, one 0.5 m square per cell, sampled at its middle.
  const double cell = grid.cellSize();
  for (double x = x0; x < x1; x += cell)
    for (double z = z0; z < z1; z += cell) {
      // A lookup at the cell's corner could fall to a neighbour through rounding; the middle
      // cannot.
      const auto v = grid.getValue(engine::Vector3{static_cast<float>(x + cell / 2), 0, static_cast<float>(z + cell / 2)});
      // Free cells are left as the white background.
      if (v == drone::dataCollector::kFree) continue;
      if (v == drone::dataCollector::kWall)
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.18);
      else
        cairo_set_source_rgb(cr, 0.80, 0.80, 0.80);
      // Cairo's rectangle starts at its top left corner, which is the cell's larger z. The extra
      // 0.5 makes neighbours overlap, so that no light seams show between them.
      cairo_rectangle(cr, f.X(x), f.Y(z + cell), cell * kPixelsPerMetre + 0.5, cell * kPixelsPerMetre + 0.5);
      cairo_fill(cr);
    }
  // The maze's true walls, outlined.
  cairo_set_source_rgba(cr, 0.85, 0.25, 0.15, 0.9);
  cairo_set_line_width(cr, 1);
  for (int r = 0; r < maze.rowCount(); ++r)
    for (int c = 0; c < maze.columnCount(); ++c) {
      if (!maze.isWall(r, c)) continue;
      const engine::Vector3 m = maze.cellCentre(r, c);
      // Outlined rather than filled, so the explored grid beneath stays visible for comparison.
      cairo_rectangle(cr, f.X(m.x - half), f.Y(m.z + half), maze.cellSize * kPixelsPerMetre, maze.cellSize * kPixelsPerMetre);
      cairo_stroke(cr);
    }
  if (graph) {
    cairo_set_source_rgb(cr, 0.15, 0.35, 0.85);
    cairo_set_line_width(cr, 1.4);
    for (const auto& n : graph->allNodes())
      for (const drone::maze::Node* j : n->getJoinedNodes()) {
        // Relies on a connection being listed at both its ends: nodes 3 and 7 are joined while
        // visiting 3 and skipped while visiting 7.
        if (j->getID() < n->getID()) continue;  // each connection once
        cairo_move_to(cr, f.X(n->getCenter().x), f.Y(n->getCenter().z));
        cairo_line_to(cr, f.X(j->getCenter().x), f.Y(j->getCenter().z));
        cairo_stroke(cr);
      }
    // A second pass, so that the dots lie over all the lines.
    for (const auto& n : graph->allNodes()) {
      if (n->isActive())
        cairo_set_source_rgb(cr, 0.1, 0.75, 0.25);
      else
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.45);
      cairo_arc(cr, f.X(n->getCenter().x), f.Y(n->getCenter().z), 3.2, 0, 6.2832);
      cairo_fill(cr);
    }
  }
  cairo_set_source_rgb(cr, 0.9, 0.2, 0.6);
  // The start is taken to be the world origin.
  cairo_arc(cr, f.X(0), f.Y(0), 5, 0, 6.2832);
  cairo_fill(cr);

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  const std::string title = fmt::format("{} ({} nodes)", maze.name, graph ? graph->allNodes().size() : 0);
  // Text is placed by its baseline: the lines sit at 24 and 42, clear of the map, which begins at
  // 64.
  cairo_move_to(cr, kMargin, kMargin);
  cairo_show_text(cr, title.c_str());
  cairo_set_font_size(cr, 11);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_move_to(cr, kMargin, kMargin + 18);
  cairo_show_text(cr, "free white, wall dark, unseen grey; true walls red; graph blue; start pink");
  (void)width;
  (void)height;
}

}  // namespace

bool DrawMazeMap(const drone::maze::MazeLayout& maze, const drone::dataCollector::Data& grid,
                 const drone::maze::Graph* graph, const std::filesystem::path& base, std::string& error) {
  Frame f;
  // The frame begins at the outer corner of the first cell, half a cell out from its centre.
  f.x0 = maze.cellCentre(0, 0).x - maze.cellSize / 2;
  f.z1 = maze.cellCentre(0, 0).z + maze.cellSize / 2;
  // Ten columns of 2 m give 48 + 160 = 208.
  const double width = 2 * kMargin + static_cast<double>(maze.columnCount()) * maze.cellSize * kPixelsPerMetre;
  const double height = kTitle + 2 * kMargin + static_cast<double>(maze.rowCount()) * maze.cellSize * kPixelsPerMetre;
  std::error_code ec;
  // An error here is not reported by itself; without the folder, writing the PNG fails below and
  // supplies the message.
  if (base.has_parent_path()) std::filesystem::create_directories(base.parent_path(), ec);

  const std::string png = base.string() + ".png", svg = base.string() + ".svg";
  // Cairo hands back a surface in an error state rather than null, and drawing on it does nothing,
  // so checking the status at the end is enough.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
  cairo_t* cr = cairo_create(image);
  Draw(cr, maze, grid, graph, f, width, height);
  cairo_destroy(cr);
  const cairo_status_t pngStatus = cairo_surface_write_to_png(image, png.c_str());
  cairo_surface_destroy(image);
  if (pngStatus != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + png + ": " + cairo_status_to_string(pngStatus);
    return false;
  }
  cairo_surface_t* vector = cairo_svg_surface_create(svg.c_str(), width, height);
  cr = cairo_create(vector);
  Draw(cr, maze, grid, graph, f, width, height);
  cairo_destroy(cr);
  // Finishing writes out what remains of the SVG, so the status is complete only afterwards, and
  // it must be read before the surface is destroyed.
  cairo_surface_finish(vector);
  const cairo_status_t svgStatus = cairo_surface_status(vector);
  cairo_surface_destroy(vector);
  if (svgStatus != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + svg + ": " + cairo_status_to_string(svgStatus);
    return false;
  }
  return true;
}

}  // namespace app
