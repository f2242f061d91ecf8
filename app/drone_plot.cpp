/*
 * Turns a tuner's summary.json into a line chart, saved as PNG and as SVG. The summary is read by
 * two readers in turn, one for genetic and one for twiddle results, and each gives a trend only
 * when the "tuner" field names its own kind. Both kinds then share one path: the value range is
 * measured and padded, and the same drawing code runs on an image surface and then on an SVG
 * surface. Problems are gathered as text beside the list of files written.
 */
#include "app/drone_plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace app {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 520;

// alignX is the share of the text's width left of x: 0 starts it at x, 0.5 centres it, 1 ends it
// there. Taking off x_bearing lines up the ink rather than the pen position.
void Text(cairo_t* cr, double x, double y, const std::string& s, double size, double alignX = 0) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, x - alignX * e.width - e.x_bearing, y);
  cairo_show_text(cr, s.c_str());
}

// A step of 1, 2 or 5 times a power of ten giving about `ticks` ticks over `span`.
double NiceStep(double span, int ticks) {
  // A span of 0.58 over 6 ticks gives raw 0.097 and power 0.01; 1, 2 and 5 times power are too
  // small, so the step is 0.1.
  const double raw = span / ticks;
  const double power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // Covers rounding in log10 and pow that leaves raw a hair above ten times power.
  return 10 * power;
}

// Needs hi > lo, since Y divides by their difference; the padding in DrawTrendPlot sees to that.
void Draw(cairo_t* cr, const TrendPlot& plot, double lo, double hi, std::size_t steps) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The plot area runs from 90 to 730 across and from 50 to 460 down; the margin on the right
  // holds the legend.
  const double left = 90, right = kWidth - 170, top = 50, bottom = kHeight - 60;
  auto X = [&](std::size_t i) {
    // A single step sits in the middle, at 410, because steps - 1 would be a zero divisor.
    return steps <= 1 ? (left + right) / 2 : left + (right - left) * static_cast<double>(i) / static_cast<double>(steps - 1);
  };
  auto Y = [&](double v) { return bottom - (bottom - top) * (v - lo) / (hi - lo); };

  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, left, 30, plot.title, 18);
  const double step = NiceStep(hi - lo, 6);
  cairo_set_line_width(cr, 1);
  // Starts at the first multiple of step not below lo: 0.2 for lo 0.13 and step 0.2. The small
  // allowance keeps a last tick that repeated adding has pushed just past hi.
  for (double v = std::ceil(lo / step) * step; v <= hi + 1e-12; v += step) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, left, Y(v));
    cairo_line_to(cr, right, Y(v));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    Text(cr, left - 8, Y(v) + 4, fmt::format("{:.4g}", v), 12, 1);
  }
  // 35 steps give a stride of 3 and the labels 1, 4, 7 up to 34. Below ten steps the division
  // gives 0, and without the minimum of 1 the loop would never advance.
  const std::size_t every = std::max<std::size_t>(1, steps / 10);
  for (std::size_t i = 0; i < steps; i += every) Text(cr, X(i), bottom + 18, std::to_string(i + 1), 12, 0.5);
  Text(cr, (left + right) / 2, bottom + 42, plot.xLabel, 13, 0.5);
  // The save and restore confine the quarter turn to the y label, which then reads from bottom to
  // top.
  cairo_save(cr);
  cairo_translate(cr, 24, (top + bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, 0, 0, plot.yLabel, 13, 0.5);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_stroke(cr);

  double legendY = top + 10;
  for (const TrendSeries& s : plot.series) {
    cairo_set_source_rgb(cr, s.r, s.g, s.b);
    cairo_set_line_width(cr, 2.2);
    // True while a line is open. An absent value strokes what is there and the next value starts a
    // new line, so a gap is never bridged.
    bool drawing = false;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      if (!s.values[i]) {
        if (drawing) cairo_stroke(cr);
        drawing = false;
        continue;
      }
      if (!drawing) cairo_move_to(cr, X(i), Y(*s.values[i]));
      else cairo_line_to(cr, X(i), Y(*s.values[i]));
      drawing = true;
    }
    if (drawing) cairo_stroke(cr);
    // The dots also show a value with gaps on both sides, which has no line segment of its own.
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      if (!s.values[i]) continue;
      cairo_arc(cr, X(i), Y(*s.values[i]), 2.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_move_to(cr, right + 20, legendY);
    cairo_line_to(cr, right + 50, legendY);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Text(cr, right + 58, legendY + 4, s.name, 13);
    legendY += 22;
  }
}

}  // namespace

bool DrawTrendPlot(const TrendPlot& plot, const std::filesystem::path& base, std::string& error) {
  // The range starts inside out, so it stays that way when no finite value turns up, and the check
  // below catches it.
  double lo = INFINITY, hi = -INFINITY;
  std::size_t steps = 0;
  for (const TrendSeries& s : plot.series) {
    steps = std::max(steps, s.values.size());
    for (const auto& v : s.values)
      if (v && std::isfinite(*v)) {
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
  }
  if (!(lo <= hi)) {
    error = plot.title + ": nothing to plot";
    return false;
  }
  // Values from 2 to 4 get a pad of 0.16 on each side. A flat trend at 10 gets 0.5 and one at 0
  // gets 0.01, so the range never has zero height.
  const double pad = hi > lo ? (hi - lo) * 0.08 : std::max(std::fabs(hi) * 0.05, 0.01);
  lo -= pad;
  hi += pad;

  {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    Draw(cr.get(), plot, lo, hi, steps);
    cairo_surface_flush(surface.get());
    const std::string png = base.string() + ".png";
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), png.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
      error = png + ": " + cairo_status_to_string(status);
      return false;
    }
  }
  const std::string svg = base.string() + ".svg";
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_svg_surface_create(svg.c_str(), kWidth, kHeight), cairo_surface_destroy);
  {
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    Draw(cr.get(), plot, lo, hi, steps);
  }
  // Finishing writes out the rest of the SVG, so the status is read only afterwards, when it
  // covers write errors too.
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = svg + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

namespace {

// The genetic fitness trend from a summary; nothing when the folder holds no genetic summary.
std::optional<TrendPlot> GeneticTrend(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  const std::filesystem::path file = dir / "summary.json";
  std::ifstream in(file);
  if (!in) return std::nullopt;
  nlohmann::json j;
  try {
    in >> j;
  } catch (const std::exception& e) {
    // Broken JSON is reported here only; TwiddleTrend reads the same file and stays quiet about
    // it.
    problems.push_back(file.string() + ": not JSON (" + e.what() + ")");
    return std::nullopt;
  }
  if (!j.is_object() || j.value("tuner", "") != "genetic") return std::nullopt;
  TrendPlot plot;
  plot.title = "Genetic tuning: fitness per generation";
  plot.xLabel = "generation";
  plot.yLabel = "normalised fitness";
  struct Member {
    const char* key;
    const char* name;
    double r, g, b;
  };
  for (const Member m : {Member{"best_fitness", "best", 0.1, 0.55, 0.2}, Member{"median_fitness", "median", 0.2, 0.35, 0.85},
                         Member{"worst_fitness", "worst", 0.85, 0.3, 0.2}}) {
    // A missing list just leaves out its line, while one of the wrong type gives up the whole
    // plot.
    if (!j.contains(m.key)) continue;
    const nlohmann::json& list = j[m.key];
    if (!list.is_array()) {
      problems.push_back(file.string() + ": \"" + m.key + "\" is not a list");
      return std::nullopt;
    }
    TrendSeries s{m.name, m.r, m.g, m.b, {}};
    for (const auto& v : list) {
      if (v.is_number()) s.values.push_back(v.get<double>());
      else s.values.push_back(std::nullopt);
    }
    plot.series.push_back(std::move(s));
  }
  if (plot.series.empty()) {
    problems.push_back(file.string() + ": holds no \"best_fitness\"");
    return std::nullopt;
  }
  return plot;
}

// The twiddle trend (every experiment's score and the best so far) from a twiddle summary.
std::optional<TrendPlot> TwiddleTrend(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  const std::filesystem::path file = dir / "summary.json";
  std::ifstream in(file);
  if (!in) return std::nullopt;
  nlohmann::json j;
  try {
    in >> j;
  } catch (const std::exception&) {
    return std::nullopt;  // reported by the genetic reader
  }
  if (!j.is_object() || j.value("tuner", "") != "twiddle") return std::nullopt;
  TrendPlot plot;
  plot.title = "Twiddle tuning: score per experiment";
  plot.xLabel = "experiment";
  plot.yLabel = "experiment score";
  for (const auto& [key, name, r, g, b] : {std::tuple{"scores", "score", 0.2, 0.35, 0.85},
                                           std::tuple{"best_fitness", "best so far", 0.1, 0.55, 0.2}}) {
    // Both lists are required here, unlike in the genetic trend. The contains test comes first
    // because indexing a missing key would insert it.
    if (!j.contains(key) || !j[key].is_array()) {
      problems.push_back(file.string() + ": \"" + key + "\" is not a list");
      return std::nullopt;
    }
    TrendSeries s{name, r, g, b, {}};
    for (const auto& v : j[key]) {
      if (v.is_number()) s.values.push_back(v.get<double>());
      else s.values.push_back(std::nullopt);
    }
    plot.series.push_back(std::move(s));
  }
  return plot;
}

}  // namespace

PlotOutcome PlotResults(const std::filesystem::path& dir) {
  PlotOutcome out;
  if (!std::filesystem::is_directory(dir)) {
    out.problems.push_back(dir.string() + ": no such folder");
    return out;
  }
  bool found = false;
  // Draws a trend as NAME.png and NAME.svg in the folder.
  auto draw = [&](const auto& trend, const char* name) {
    // Set before drawing, so a trend that fails to draw is not also reported as a folder without
    // results.
    found = true;
    std::string error;
    if (DrawTrendPlot(trend, dir / name, error)) {
      out.written.push_back(dir / (std::string(name) + ".png"));
      out.written.push_back(dir / (std::string(name) + ".svg"));
    } else {
      out.problems.push_back(error);
    }
  };
  if (auto genetic = GeneticTrend(dir, out.problems)) draw(*genetic, "fitness_trend");
  if (auto twiddle = TwiddleTrend(dir, out.problems)) draw(*twiddle, "twiddle_trend");
  // Speaks up only when neither reader found a trend or left a problem of its own.
  if (!found && out.problems.empty())
    out.problems.push_back(dir.string() + ": holds no tuning results to plot (no genetic or twiddle summary.json)");
  return out;
}

}  // namespace app
