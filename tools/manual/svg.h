#pragma once
// A small SVG writer for the manual's figures: numbers with fixed decimals, escaped text,
// so a figure comes out byte for byte the same on every run.

#include <string>
#include <string_view>

namespace manual {

// `value` with `decimals` digits after the point, trailing zeros and a bare point cut.
std::string number(double value, int decimals = 2);

// Text for an XML attribute or element: &, <, > and " escaped.
std::string escaped(std::string_view text);

class Svg {
 public:
  // A picture of `width` x `height` units, with a title for readers that cannot see it.
  Svg(double width, double height, std::string_view title);

  // Raw markup, already escaped.
  Svg& add(std::string_view markup);
  Svg& rect(double x, double y, double width, double height, std::string_view fill, std::string_view extra = {});
  Svg& line(double x1, double y1, double x2, double y2, std::string_view stroke, double strokeWidth,
            std::string_view extra = {});
  Svg& circle(double x, double y, double radius, std::string_view fill, std::string_view extra = {});
  // Text at a baseline; `extra` carries font size, anchor and the like.
  Svg& text(double x, double y, std::string_view content, std::string_view extra = {});

  // The finished document.
  std::string str() const;

 private:
  std::string body_;
  double width_;
  double height_;
  std::string title_;
};

}  // namespace manual
