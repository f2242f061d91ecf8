#pragma once
// Plots of the drone tuning lab's results, drawn with cairo as PNG and SVG side by side.
//
// `PlotResults(dir)` draws every plot whose data the results folder holds: the genetic fitness
// trend (best, median and worst per generation, from summary.json) as fitness_trend.png and .svg;
// the twiddle trend (every experiment's score and the best so far, from a twiddle summary.json) as
// twiddle_trend.png and .svg. `DrawTrendPlot` is the shared drawing of a trend.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TrendSeries {
  std::string name;
  double r = 0, g = 0, b = 0;
  std::vector<std::optional<double>> values;  // one per step on the x axis; gaps where absent
};

struct TrendPlot {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::vector<TrendSeries> series;
};

// Writes base.png and base.svg; false with `error` set when a file could not be written or there
// is nothing to plot.
bool DrawTrendPlot(const TrendPlot& plot, const std::filesystem::path& base, std::string& error);

struct PlotOutcome {
  std::vector<std::filesystem::path> written;
  std::vector<std::string> problems;  // one clear line each
};

// Every plot the folder has data for. Nothing to plot is a problem of its own.
PlotOutcome PlotResults(const std::filesystem::path& dir);

}  // namespace app
