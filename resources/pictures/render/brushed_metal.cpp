#include "brushed_metal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Own generator and float conversion: the standard distributions differ between libraries, and the
// picture must come out the same on every build machine.
class Xorshift {
 public:
  explicit Xorshift(std::uint32_t seed) : state(seed ? seed : 1u) {}

  // Uniform in [-1, 1).
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  std::uint32_t state;
};

// Box blur along one row, wrapping at the ends so the row stays continuous across the tile edge.
void wrapBlur(std::vector<float>& row, int radius) {
  const int w = static_cast<int>(row.size());
  std::vector<float> out(row.size());
  float sum = 0;
  for (int k = -radius; k <= radius; ++k) sum += row[((k % w) + w) % w];
  for (int x = 0; x < w; ++x) {
    out[x] = sum / static_cast<float>(2 * radius + 1);
    sum += row[(x + radius + 1) % w] - row[((x - radius) % w + w) % w];
  }
  row.swap(out);
}

}  // namespace

QImage brushedMetal(QSize size, std::uint32_t seed) {
  const int w = size.width();
  const int h = size.height();
  Xorshift random(seed);

  // Each row: long strokes of the brush (noise drawn out along the row) plus one tone for the row.
  std::vector<std::vector<float>> strokes(h, std::vector<float>(w));
  std::vector<float> rowTone(h);
  for (int y = 0; y < h; ++y) {
    auto& row = strokes[y];
    for (float& v : row) v = random.next();
    wrapBlur(row, 22);
    wrapBlur(row, 22);
    rowTone[y] = random.next();
  }

  QImage plate(size, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    // A soft sheen: a little lighter near the top, where the dialogs' headings sit.
    const float t = static_cast<float>(y) / static_cast<float>(h);
    const float sheen = 207.0f - 12.0f * t + 5.0f * std::exp(-(t - 0.15f) * (t - 0.15f) / 0.02f);
    const auto& above = strokes[std::max(y - 1, 0)];
    const auto& below = strokes[std::min(y + 1, h - 1)];
    uchar* line = plate.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const float stroke = 0.25f * above[x] + 0.5f * strokes[y][x] + 0.25f * below[x];
      const float grain = random.next();
      const float v = sheen + 75.0f * stroke + 4.0f * rowTone[y] + 1.6f * grain;
      line[x] = static_cast<uchar>(std::clamp(std::lround(v), 0L, 255L));
    }
  }
  return plate;
}
