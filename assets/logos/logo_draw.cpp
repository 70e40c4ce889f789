// logo_draw <style> <out.zip>
// Draws a provider's logo from simple shapes and writes a zip (stored entries) holding
// "Logo.bmp", the picture as a 16-bit RGB565 bitmap, and "Logo_m.bmp", its 8-bit grey mask
// (255 opaque, 0 clear, soft edges in between). Styles: foreca, ndfd, meteonova.
#include "little_endian.h"
#include "zip_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 32;

struct Rgb {
  double r, g, b;
};

struct Canvas {
  std::vector<Rgb> colour = std::vector<Rgb>(kWidth * kHeight, Rgb{0, 0, 0});
  std::vector<double> alpha = std::vector<double>(kWidth * kHeight, 0.0);

  // Paints a shape given by its coverage at a point (0 outside, 1 inside), sampled 4 x 4 per
  // pixel so edges come out soft.
  void Fill(const std::function<bool(double, double)>& inside, Rgb c) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
        if (hits == 0) continue;
        const double a = hits / 16.0;
        Rgb& dst = colour[y * kWidth + x];
        double& da = alpha[y * kWidth + x];
        const double outA = a + da * (1 - a);
        auto mix = [&](double s, double d) { return outA > 0 ? (s * a + d * da * (1 - a)) / outA : 0; };
        dst = Rgb{mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b)};
        da = outA;
      }
    }
  }
};

auto Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
auto Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
auto Ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}
// A bar of the given half-width from (x0,y0) to (x1,y1).
auto Bar(double x0, double y0, double x1, double y1, double halfWidth) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= halfWidth * halfWidth;
  };
}

void DrawForeca(Canvas& c) {
  // A sun behind a cloud, then three bars of falling length.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    c.Fill(Bar(16 + 9 * std::cos(a), 12 + 9 * std::sin(a), 16 + 13 * std::cos(a), 12 + 13 * std::sin(a), 1.2),
           {1.0, 0.75, 0.1});
  }
  c.Fill(Disc(16, 12, 7), {1.0, 0.8, 0.15});
  c.Fill(Disc(18, 21, 6), {0.92, 0.94, 0.98});
  c.Fill(Disc(26, 18, 8), {0.92, 0.94, 0.98});
  c.Fill(Box(12, 21, 34, 27), {0.92, 0.94, 0.98});
  for (int i = 0; i < 3; ++i) c.Fill(Box(42, 8 + i * 7, 90 - i * 14, 12 + i * 7), {0.85, 0.2, 0.15});
}

void DrawNdfd(Canvas& c) {
  // A blue disc crossed by a white wave, and a row of grid squares.
  c.Fill(Disc(16, 16, 14), {0.1, 0.3, 0.7});
  c.Fill([](double x, double y) { return std::fabs(y - (16 + 4 * std::sin((x - 2) / 28 * 2 * M_PI))) < 2.2; },
         {1, 1, 1});
  c.Fill(Ring(16, 16, 13, 15), {0.85, 0.1, 0.1});
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 6; ++col)
      c.Fill(Box(38 + col * 9, 5 + row * 8, 45 + col * 9, 11 + row * 8),
             (row + col) % 2 ? Rgb{0.1, 0.3, 0.7} : Rgb{0.55, 0.7, 0.9});
}

void DrawMeteonova(Canvas& c) {
  // A six-armed star in a green rounded square, then a wind sock of three stripes.
  c.Fill([](double x, double y) {
    const double dx = std::max(std::fabs(x - 16) - 9, 0.0), dy = std::max(std::fabs(y - 16) - 9, 0.0);
    return dx * dx + dy * dy <= 25;
  }, {0.1, 0.55, 0.3});
  for (int i = 0; i < 3; ++i) {
    const double a = i * M_PI / 3;
    c.Fill(Bar(16 - 10 * std::cos(a), 16 - 10 * std::sin(a), 16 + 10 * std::cos(a), 16 + 10 * std::sin(a), 1.3),
           {1, 1, 1});
  }
  c.Fill(Bar(36, 4, 36, 30, 1.2), {0.3, 0.3, 0.3});
  for (int i = 0; i < 3; ++i) {
    const double x0 = 37 + i * 16;
    c.Fill([=](double x, double y) {
      const double half = 8 - (x - 37) / 16;  // narrowing toward the tail
      return x >= x0 && x < x0 + 16 && std::fabs(y - 12) <= half;
    }, i % 2 ? Rgb{1, 1, 1} : Rgb{0.9, 0.35, 0.1});
  }
}

using zipwrite::Put16;
using zipwrite::Put32;

// A bottom-up BMP file: 16 bpp with RGB565 masks, or 8 bpp with a grey colour table.
std::vector<uint8_t> Bmp(const Canvas& c, bool mask) {
  const int bpp = mask ? 8 : 16;
  const uint32_t stride = ((kWidth * bpp / 8) + 3) / 4 * 4;
  const uint32_t table = mask ? 256 * 4 : 3 * 4;
  const uint32_t offset = 14 + 40 + table;
  const uint32_t size = offset + stride * kHeight;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);
  Put16(out, 1);
  Put16(out, bpp);
  Put32(out, mask ? 0 : 3);  // BI_RGB or BI_BITFIELDS
  Put32(out, stride * kHeight);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, mask ? 256 : 0);
  Put32(out, 0);
  if (mask) {
    for (int i = 0; i < 256; ++i) Put32(out, static_cast<uint32_t>(i * 0x010101));
  } else {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (int y = kHeight - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + x;
      if (mask) {
        out.push_back(static_cast<uint8_t>(std::lround(c.alpha[at] * 255)));
      } else {
        const Rgb& p = c.colour[at];
        const uint32_t r = std::lround(p.r * 31), g = std::lround(p.g * 63), b = std::lround(p.b * 31);
        Put16(out, (r << 11) | (g << 5) | b);
      }
    }
    while (out.size() - rowStart < stride) out.push_back(0);
  }
  return out;
}

// A zip of stored (uncompressed) entries with a fixed date, so equal drawings give equal files.
std::vector<uint8_t> Zip(std::vector<zipwrite::ZipEntry> entries) {
  constexpr uint16_t kDosDate = (2020 - 1980) << 9 | 1 << 5 | 1;
  for (zipwrite::ZipEntry& entry : entries) entry.date = kDosDate;
  return zipwrite::BuildZip(entries, {}, [](int) -> uint8_t { return 0; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: logo_draw foreca|ndfd|meteonova <out.zip>\n";
    return 2;
  }
  const std::string style = argv[1];
  Canvas canvas;
  if (style == "foreca") {
    DrawForeca(canvas);
  } else if (style == "ndfd") {
    DrawNdfd(canvas);
  } else if (style == "meteonova") {
    DrawMeteonova(canvas);
  } else {
    std::cerr << "logo_draw: unknown style " << style << "\n";
    return 2;
  }
  const std::vector<uint8_t> zip = Zip({{"Logo.bmp", Bmp(canvas, false)}, {"Logo_m.bmp", Bmp(canvas, true)}});
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  if (!out.flush()) {
    std::cerr << "logo_draw: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
