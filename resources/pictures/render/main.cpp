// Build-time renderer of the program's pictures:
//   azro_picture_render svg <out.png> <width> <height> alpha|opaque [--mirrored] <layer.svg>...
//   azro_picture_render metal <out.jpg> <width> <height>
#include "brushed_metal.h"
#include "svg_picture.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

// A fixed seed makes every build produce the same plate.
constexpr std::uint32_t metalSeed = 0x5eed2a70u;
// JPEG quality for the metal plate; SVG pictures pass -1 for Qt's default.
constexpr int metalJpegQuality = 92;

int usage() {
  std::fputs(
      "usage: azro_picture_render svg <out.png> <w> <h> alpha|opaque [--mirrored] <layer.svg>...\n"
      "       azro_picture_render metal <out.jpg> <w> <h>\n",
      stderr);
  return 2;
}

// toInt's flags reject text that is not a number; zero and negative sizes are refused too.
bool parseSize(const QString& w, const QString& h, QSize& size) {
  bool okW = false;
  bool okH = false;
  size = QSize(w.toInt(&okW), h.toInt(&okH));
  return okW && okH && size.width() > 0 && size.height() > 0;
}

// A null image comes from the SVG renderer when a layer file could not be read.
int save(const QImage& image, const QString& out, int quality) {
  if (image.isNull()) {
    std::fprintf(stderr, "azro_picture_render: cannot draw %s\n", qPrintable(out));
    return 1;
  }
  // With no format given, Qt picks it from the file's extension.
  if (!image.save(out, nullptr, quality)) {
    std::fprintf(stderr, "azro_picture_render: cannot write %s\n", qPrintable(out));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  QSize size;
  // metal takes exactly four arguments; anything else falls through to the svg check.
  if (args.size() == 4 && args[0] == "metal" && parseSize(args[2], args[3], size))
    return save(brushedMetal(size, metalSeed), args[1], metalJpegQuality);

  // Six arguments is the minimum: the mode, output, two sizes, alpha or opaque, and at least one
  // layer.
  if (args.size() < 6 || args[0] != "svg" || !parseSize(args[2], args[3], size)) return usage();
  const bool alpha = args[4] == "alpha";
  if (!alpha && args[4] != "opaque") return usage();
  QStringList layers = args.mid(5);
  // --mirrored counts only directly after alpha or opaque; the size check above makes layers
  // non-empty here.
  const bool mirrored = layers.first() == "--mirrored";
  if (mirrored) layers.removeFirst();
  // A lone --mirrored leaves no layer to draw.
  if (layers.isEmpty()) return usage();
  return save(renderSvgPicture(layers, size, alpha, mirrored), args[1], -1);
}
