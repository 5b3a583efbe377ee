#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

// A light brushed-aluminium plate in 256 grey levels. The streaks wrap around left to right, so the
// picture tiles without a seam when a window is wider than it; the same seed gives the same pixels.
QImage brushedMetal(QSize size, std::uint32_t seed);
