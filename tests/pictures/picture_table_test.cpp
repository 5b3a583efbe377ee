// Every picture the forms ask for is compiled in under its plain name, with its size, depth and
// alpha use; a picture without alpha is opaque all over, one with alpha really lets the page show.
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// Expected properties of one compiled-in picture: its pixel size, bit depth, and whether it has
// and uses alpha.
struct PictureRow {
  const char* name;
  int width;
  int height;
  int depth;
  bool alpha;
};

const PictureRow pictureTable[] = {
    {"bkgnd-metal.jpg", 500, 650, 8, false},
    {"velmologo-small.png", 80, 40, 32, true},
    {"badge-undone.png", 12, 12, 32, true},
    {"badge-current.png", 12, 12, 32, true},
    {"badge-done.png", 12, 12, 32, true},
    {"finger-default.png", 12, 12, 32, true},
    {"finger-reg.png", 12, 12, 32, true},
    {"finger-active.png", 12, 12, 32, true},
    {"finger-active-reg.png", 12, 12, 32, true},
    {"hand-left.png", 155, 147, 32, false},
    {"hand-right.png", 155, 147, 32, false},
    {"swipe-sensor.png", 70, 70, 32, false},
    {"swipe-finger.png", 70, 221, 32, true},
    {"swipe-failed.png", 70, 70, 32, false},
    {"swipe-succeed.png", 70, 70, 32, false},
    {"user-readwrite.png", 16, 16, 32, true},
    {"user-readonly.png", 16, 16, 32, true},
    {"user-admin.png", 16, 16, 32, true},
    {"users.png", 34, 34, 32, true},
    {"advanced.png", 34, 34, 32, true},
};

// Makes googletest print a row by its name instead of its raw bytes.
void PrintTo(const PictureRow& row, std::ostream* out) { *out << row.name; }

QImage loadPicture(const char* name) { return QImage(QStringLiteral(":/") + QString::fromLatin1(name)); }

// Converting to ARGB32 lets alpha be read the same way for every format; an image without alpha
// converts to fully opaque pixels.
bool anyPixelSeeThrough(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) < 255) return true;
  return false;
}

class PictureTable : public testing::TestWithParam<PictureRow> {};

TEST_P(PictureTable, LoadsWithItsSizeDepthAndAlpha) {
  const PictureRow& row = GetParam();
  const QImage image = loadPicture(row.name);
  ASSERT_FALSE(image.isNull()) << row.name << " is not in the resources";
  EXPECT_EQ(image.width(), row.width);
  EXPECT_EQ(image.height(), row.height);
  EXPECT_EQ(image.depth(), row.depth);
  EXPECT_EQ(image.hasAlphaChannel(), row.alpha);
  // This checks the alpha claim both ways: a picture without alpha must be opaque, and one with
  // alpha must have at least one see-through pixel.
  EXPECT_EQ(anyPixelSeeThrough(image), row.alpha);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// for example, bkgnd-metal.jpg becomes bkgnd_metal_jpg.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureTable, testing::ValuesIn(pictureTable),
                         [](const testing::TestParamInfo<PictureRow>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The JPEG background is expected to decode to shades of grey only, which the 8-bit depth in the
// table allows.
TEST(PictureTable, MetalBackgroundIsGreyLevels) {
  const QImage metal = loadPicture("bkgnd-metal.jpg");
  ASSERT_FALSE(metal.isNull());
  EXPECT_TRUE(metal.isGrayscale());
}

}  // namespace
