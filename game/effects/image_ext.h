#pragma once

class ImageExt {
 public:
  // Keeps the image's colour and sets its alpha (any object with color() / set_color()).
  template <class I>
  static void SetAlpha(I* image, float alpha) {
    auto c = image->color();
    c.a = alpha;
    image->set_color(c);
  }
};
