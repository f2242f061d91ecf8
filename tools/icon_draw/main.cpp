// icon_draw OUTDIR: draws the program's icon with cairo and writes it as PNG at the sizes the
// desktop and the window use: OUTDIR/tidefire-256.png and OUTDIR/tidefire-64.png.
//
// The picture: a rounded square of evening sea, a low sun behind a crest of waves, and a gun's
// crosshair on the sun. It is drawn from vectors, so each size is drawn, not scaled.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

void RoundedSquare(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -kPi / 2, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, kPi / 2);
  cairo_arc(cr, radius, size - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, radius, radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A crest of waves across the picture at height `y` (in units of the side), filled to the bottom.
void Waves(cairo_t* cr, double y, double amplitude, int crests) {
  cairo_move_to(cr, 0, y);
  const double step = 1.0 / crests;
  for (int i = 0; i < crests; ++i) {
    const double x0 = i * step;
    cairo_curve_to(cr, x0 + step * 0.3, y - amplitude, x0 + step * 0.7, y - amplitude, x0 + step, y);
  }
  cairo_line_to(cr, 1, 1);
  cairo_line_to(cr, 0, 1);
  cairo_close_path(cr);
}

// Draws the icon on a unit square (the caller scales).
void DrawIcon(cairo_t* cr) {
  RoundedSquare(cr, 1, 0.18);
  cairo_clip(cr);

  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.10, 0.16, 0.38);
  cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.93, 0.45, 0.27);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // The sun, low over the sea.
  cairo_arc(cr, 0.5, 0.56, 0.25, 0, 2 * kPi);
  cairo_set_source_rgb(cr, 1.0, 0.80, 0.30);
  cairo_fill(cr);

  Waves(cr, 0.66, 0.07, 3);
  cairo_set_source_rgb(cr, 0.05, 0.42, 0.58);
  cairo_fill(cr);
  Waves(cr, 0.80, 0.06, 4);
  cairo_set_source_rgb(cr, 0.03, 0.27, 0.43);
  cairo_fill(cr);

  // The crosshair: a ring with four ticks and a dot.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 0.045);
  cairo_arc(cr, 0.5, 0.47, 0.17, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double ticks[4][4] = {
      {0.5, 0.22, 0.5, 0.34}, {0.5, 0.60, 0.5, 0.72}, {0.25, 0.47, 0.37, 0.47}, {0.63, 0.47, 0.75, 0.47}};
  for (const auto& t : ticks) {
    cairo_move_to(cr, t[0], t[1]);
    cairo_line_to(cr, t[2], t[3]);
  }
  cairo_stroke(cr);
  cairo_arc(cr, 0.5, 0.47, 0.03, 0, 2 * kPi);
  cairo_fill(cr);
}

bool WriteIcon(const std::filesystem::path& file, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size, size);
  DrawIcon(cr);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "icon_draw: cannot write %s: %s\n", file.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon_draw OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "icon_draw: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  for (int size : {256, 64})
    if (!WriteIcon(dir / ("tidefire-" + std::to_string(size) + ".png"), size)) return 1;
  return 0;
}
