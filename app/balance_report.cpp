/*
 * Works out the figures of a balance run from raw attempts and puts them out as a JSON tree and as
 * a PNG line chart. The tally methods look a player up by name and compute their figure afresh at
 * every call, so attempts added later simply count in the next call. Both output functions read
 * rates through the same method, which keeps the report and the plot in agreement. A player with
 * no attempts gives 0 or no median instead of an error, so a profile that never played still gets
 * its entry and its line.
 */
#include "app/balance_report.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "game/combat/gun_base.h"

namespace app {

// The divisor is all of the player's attempts, however they ended, so the cleared and failed rates
// need not add up to 1. With 5 attempts, 3 cleared and 1 failed, they are 0.6 and 0.2.
double LevelTally::Rate(const std::string& player, AttemptOutcome outcome) const {
  auto it = attempts.find(player);
  // An empty list must be caught as well as a missing player, since 0 / 0 would give NaN.
  if (it == attempts.end() || it->second.empty()) return 0;
  const auto n = std::count_if(it->second.begin(), it->second.end(),
                               [outcome](const AttemptResult& r) { return r.outcome == outcome; });
  return static_cast<double>(n) / static_cast<double>(it->second.size());
}

// Only attempts with the given outcome count, so the median clear time says nothing about how many
// attempts cleared; read it beside Rate.
std::optional<double> LevelTally::MedianSeconds(const std::string& player, AttemptOutcome outcome) const {
  auto it = attempts.find(player);
  if (it == attempts.end()) return std::nullopt;
  std::vector<double> s;
  for (const AttemptResult& r : it->second)
    if (r.outcome == outcome) s.push_back(r.seconds);
  // Must come before the indexing below: with no values, m - 1 would wrap around.
  if (s.empty()) return std::nullopt;
  std::sort(s.begin(), s.end());
  // For an odd count m is the middle, for an even one the upper of the two middles: {4, 9, 20}
  // gives m = 1 and 9, {4, 9, 10, 20} gives m = 2 and (9 + 10) / 2 = 9.5.
  const size_t m = s.size() / 2;
  return s.size() % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// Averages over attempts of every outcome, unlike MedianSeconds.
double LevelTally::MeanShots(const std::string& player) const {
  auto it = attempts.find(player);
  if (it == attempts.end() || it->second.empty()) return 0;
  double sum = 0;
  for (const AttemptResult& r : it->second) sum += r.shots;
  return sum / static_cast<double>(it->second.size());
}

// The ordered JSON type keeps keys in the order they are inserted, so the order of the assignments
// here is the order in the written report.
nlohmann::ordered_json BalanceReportJson(const std::vector<LevelTally>& levels, const BalanceRunInfo& info) {
  using json = nlohmann::ordered_json;
  json out;
  json list = json::array();
  for (const LevelTally& t : levels) {
    json l;
    l["set"] = t.set;
    l["index"] = t.index;
    l["file"] = t.file;
    json guns = json::array();
    for (GunType g : t.guns) guns.push_back(GunTypeExtention::Name(g));
    l["guns"] = guns;
    l["gun"] = GunTypeExtention::Name(t.gun);
    // Created as objects so that a run without profiles writes {} here; a default json value would
    // be written as null.
    json clear = json::object(), fail = json::object(), median = json::object(), shots = json::object();
    for (const HumanProfile& p : info.profiles) {
      clear[p.name] = t.Rate(p.name, AttemptOutcome::Cleared);
      fail[p.name] = t.Rate(p.name, AttemptOutcome::Failed);
      const std::optional<double> m = t.MedianSeconds(p.name, AttemptOutcome::Cleared);
      // Rounded to hundredths, so 12.3456 becomes 12.35. Null marks a profile that never cleared
      // the level, which a 0 would hide. Both branches are wrapped in json to give the conditional
      // one type.
      median[p.name] = m ? json(std::round(*m * 100) / 100) : json(nullptr);
      shots[p.name] = std::round(t.MeanShots(p.name) * 10) / 10;
    }
    l["clear_rate"] = clear;
    l["fail_rate"] = fail;
    l["idle_clear_rate"] = t.Rate(kIdlePlayer, AttemptOutcome::Cleared);
    l["idle_fail_rate"] = t.Rate(kIdlePlayer, AttemptOutcome::Failed);
    // For the idle control the median is taken over failed attempts: it tells how long the level
    // takes to beat a player who does nothing.
    const std::optional<double> idleFail = t.MedianSeconds(kIdlePlayer, AttemptOutcome::Failed);
    l["idle_median_fail_s"] = idleFail ? json(*idleFail) : json(nullptr);
    l["median_clear_s"] = median;
    l["shots"] = shots;
    list.push_back(l);
  }
  out["levels"] = list;
  out["seeds"] = info.seeds;
  out["first_seed"] = info.firstSeed;
  out["limit_s"] = info.limitS;
  out["wall_seconds"] = std::round(info.wallSeconds * 10) / 10;
  json profiles = json::object();
  for (const HumanProfile& p : info.profiles)
    profiles[p.name] = {{"reaction_mean_s", p.reactionMeanS}, {"reaction_spread_s", p.reactionSpreadS},
                        {"aim_error_px", p.aimErrorPx},       {"taps_per_second", p.tapsPerSecond},
                        {"lapse_chance", p.lapseChance},      {"press_s", p.pressS}};
  out["profiles"] = profiles;
  return out;
}

namespace {

struct Rgb {
  double r, g, b;
};

// One colour per profile in the order of the run, and grey for the idle control.
Rgb ColourOf(size_t profile) {
  // The palette wraps around, so a fifth profile gets the first colour again.
  static const Rgb colours[] = {{0.85, 0.37, 0.01}, {0.46, 0.44, 0.70}, {0.11, 0.62, 0.47}, {0.90, 0.67, 0.0}};
  return colours[profile % (sizeof colours / sizeof colours[0])];
}

// Draws s with its baseline at y, in the context's current colour and font face. alignX is the
// share of the text's width that lies left of x: 0 starts at x, 0.5 centres, 1 ends there.
// Subtracting the bearing aligns the visible ink, not the pen origin: a text 40 wide, centred on x
// = 100, has its ink start at 80.
void Text(cairo_t* cr, double x, double y, const std::string& s, double size, double alignX = 0) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, x - alignX * e.width - e.x_bearing, y);
  cairo_show_text(cr, s.c_str());
}

}  // namespace

// Later drawing covers earlier drawing, so each panel goes from grid to labels to players. Cairo
// records failures in its objects instead of throwing, which is why the status is looked at just
// once, when the file is written.
bool DrawClearRatePlot(const std::vector<LevelTally>& levels, const BalanceRunInfo& info,
                       const std::filesystem::path& png, std::string& error) {
  // The sets in the order they were played, each with its levels.
  std::vector<std::pair<std::string, std::vector<const LevelTally*>>> sets;
  for (const LevelTally& t : levels) {
    // Only neighbouring tallies are grouped, so the levels of a set must stand together in the
    // input; a set that came back later would get a second panel. The stored pointers refer to the
    // caller's vector, which stays unchanged during the call.
    if (sets.empty() || sets.back().first != t.set) sets.push_back({t.set, {}});
    sets.back().second.push_back(&t);
  }
  constexpr int kWidth = 1000, kPanel = 330, kLeft = 70, kRight = 160, kTop = 46, kBottom = 44;
  // Without any set the image is still one blank panel high, because an image of height 0 would
  // have nothing to write.
  const int height = std::max<int>(1, static_cast<int>(sets.size())) * kPanel;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  for (size_t si = 0; si < sets.size(); ++si) {
    const auto& [name, tallies] = sets[si];
    // Every panel has the same height, with the margins taken from inside it: the second one runs
    // from 330 to 660 and its plot area from 376 to 616.
    const double top = static_cast<double>(si) * kPanel + kTop;
    const double bottom = static_cast<double>(si + 1) * kPanel - kBottom;
    const double left = kLeft, right = kWidth - kRight;
    const size_t n = tallies.size();
    const double inset = 12;  // room for the dodged points at both ends
    auto Xlevel = [&](size_t i) {
      // A lone level sits in the middle, which also avoids dividing by n - 1 = 0. Five levels fall
      // at 82, 268.5, 455, 641.5 and 828.
      return n <= 1 ? (left + right) / 2
                    : left + inset + (right - left - 2 * inset) * static_cast<double>(i) / static_cast<double>(n - 1);
    };
    // Cairo's y grows downwards, so a rate of 1 maps to top and 0 to bottom.
    auto Y = [&](double rate) { return bottom - (bottom - top) * rate; };

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    char title[200];
    std::snprintf(title, sizeof title, "%s: share of attempts cleared, by level (%d seed%s, %.0f s limit)",
                  name.c_str(), info.seeds, info.seeds == 1 ? "" : "s", info.limitS);
    Text(cr, left, top - 18, title, 16);
    // Grid and axes.
    cairo_set_line_width(cr, 1);
    for (int k = 0; k <= 4; ++k) {
      const double y = Y(k / 4.0);
      cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
      cairo_move_to(cr, left, y);
      cairo_line_to(cr, right, y);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      char label[16];
      std::snprintf(label, sizeof label, "%d %%", k * 25);
      Text(cr, left - 8, y + 4, label, 11, 1);
    }
    for (size_t i = 0; i < n; ++i) {
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      Text(cr, Xlevel(i), bottom + 16, std::to_string(tallies[i]->index + 1), 11, 0.5);
    }
    Text(cr, (left + right) / 2, bottom + 34, "level", 12, 0.5);

    // One line per player: the idle control dashed in grey underneath, then the profiles.
    std::vector<std::pair<std::string, Rgb>> players;
    players.push_back({kIdlePlayer, {0.45, 0.45, 0.45}});
    // The colour follows the profile's index, not its place in players, so the idle entry in front
    // does not use up a palette colour.
    for (size_t p = 0; p < info.profiles.size(); ++p) players.push_back({info.profiles[p].name, ColourOf(p)});
    for (size_t p = 0; p < players.size(); ++p) {
      const auto& [player, colour] = players[p];
      const bool idle = player == kIdlePlayer;
      // Each player's points sit a little beside the others', so that equal rates stay visible.
      const double dodge = 5.0 * (static_cast<double>(p) - static_cast<double>(players.size() - 1) / 2);
      // With four players the offsets are -7.5, -2.5, 2.5 and 7.5, inside the inset of 12. Six
      // players would reach 12.5 and pass the ends of the axis.
      auto X = [&](size_t i) { return Xlevel(i) + dodge; };
      cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
      cairo_set_line_width(cr, idle ? 1.5 : 2.2);
      const double dash[] = {6, 4};
      // A dash count of 0 means a solid line; 2 uses both lengths, 6 drawn and 4 skipped.
      cairo_set_dash(cr, dash, idle ? 2 : 0, 0);
      for (size_t i = 0; i < n; ++i) {
        const double x = X(i), y = Y(tallies[i]->Rate(player, AttemptOutcome::Cleared));
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
      }
      cairo_stroke(cr);
      cairo_set_dash(cr, dash, 0, 0);
      for (size_t i = 0; i < n; ++i) {
        // Filling clears the path, so the next arc starts a new one and no line joins the circles.
        cairo_arc(cr, X(i), Y(tallies[i]->Rate(player, AttemptOutcome::Cleared)), idle ? 2.5 : 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      // Legend.
      const double ly = top + 14 + 22.0 * static_cast<double>(p);
      cairo_set_line_width(cr, idle ? 1.5 : 2.2);
      cairo_set_dash(cr, dash, idle ? 2 : 0, 0);
      cairo_move_to(cr, right + 20, ly - 4);
      cairo_line_to(cr, right + 50, ly - 4);
      cairo_stroke(cr);
      // The dash pattern stays in the context until changed, and the next panel's grid lines do
      // not set one themselves.
      cairo_set_dash(cr, dash, 0, 0);
      Text(cr, right + 58, ly, idle ? "idle (no taps)" : player, 12);
    }
  }
  cairo_surface_flush(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), png.string().c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace app
