// A cairo picture for the benches that put the device layer beside cairo:
// an RGB image of the given size, drawn without antialiasing and with lines
// a pixel wide, as the device draws them.
#pragma once

#include <cairo.h>

struct CairoPicture {
  cairo_surface_t* surface;
  cairo_t* cr;
  CairoPicture(int width, int height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
  }
  ~CairoPicture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  CairoPicture(const CairoPicture&) = delete;
  CairoPicture& operator=(const CairoPicture&) = delete;
  // White, with every pixel in memory (a bench clears before its timing).
  void Clear() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_surface_flush(surface);
  }
};
