// The drawings agree with where the forms put them: each finger mark of the fingers page lands on a
// fingertip of its hand, and the sliding finger, drawn 5 pixels in, runs down the sensor's middle.
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

enum class Align { Left, Centre, Right };

// The finger labels of the fingers page: their rectangle on the hand frame; the 12 x 12 mark sits
// at the top of it.
struct MarkPlace {
  const char* finger;
  const char* hand;
  int x;
  int y;
  int width;
  Align align;
};

const MarkPlace markPlaces[] = {
    {"left little", "hand-left.png", 10, 53, 20, Align::Left},
    {"left ring", "hand-left.png", 33, 21, 20, Align::Left},
    {"left middle", "hand-left.png", 60, 6, 20, Align::Centre},
    {"left index", "hand-left.png", 93, 15, 20, Align::Centre},
    {"left thumb", "hand-left.png", 120, 72, 30, Align::Right},
    {"right thumb", "hand-right.png", 5, 72, 30, Align::Left},
    {"right index", "hand-right.png", 42, 15, 20, Align::Centre},
    {"right middle", "hand-right.png", 75, 6, 20, Align::Centre},
    {"right ring", "hand-right.png", 102, 21, 20, Align::Right},
    {"right little", "hand-right.png", 125, 53, 20, Align::Right},
};

constexpr int markSize = 12;

QImage loadPicture(const char* name) {
  return QImage(QStringLiteral(":/") + QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
}

// Skin and nails are warm; the page behind the hands is white and their shadow a faint grey.
bool isSkin(QRgb pixel) { return qRed(pixel) - qBlue(pixel) > 20; }

TEST(FingerMarks, EachMarkLiesOnAFingertip) {
  for (const MarkPlace& place : markPlaces) {
    const QImage hand = loadPicture(place.hand);
    ASSERT_FALSE(hand.isNull()) << place.hand;
    const int left = place.align == Align::Left     ? place.x
                     : place.align == Align::Centre ? place.x + (place.width - markSize) / 2
                                                    : place.x + place.width - markSize;
    // The middle of the mark, a 6 x 6 square, lies wholly on the finger.
    for (int y = place.y + 3; y < place.y + 9; ++y)
      for (int x = left + 3; x < left + 9; ++x)
        EXPECT_TRUE(isSkin(hand.pixel(x, y))) << place.finger << " at " << x << "," << y;
  }
}

TEST(SwipeFinger, SlidesDownTheMiddleOfTheSensor) {
  constexpr int drawnAtX = 5;
  const QImage finger = loadPicture("swipe-finger.png");
  const QImage sensor = loadPicture("swipe-sensor.png");
  ASSERT_FALSE(finger.isNull());
  ASSERT_FALSE(sensor.isNull());
  // Rows that cross the sensor while the finger slides; the finger's own opaque span, not its shadow.
  for (int row : {30, 60, 90}) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < finger.width(); ++x) {
      if (qAlpha(finger.pixel(x, row)) == 255 && isSkin(finger.pixel(x, row))) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_GE(first, 0) << "row " << row;
    const double middle = drawnAtX + (first + last) / 2.0;
    EXPECT_NEAR(middle, sensor.width() / 2.0, 1.5) << "row " << row;
  }
}

TEST(SwipeFinger, TipStartsInSightAtTheTopOfTheSensor) {
  // At rest the picture is drawn 20 rows above the sensor's top edge: the tip shows just below it.
  constexpr int hiddenRows = 20;
  const QImage finger = loadPicture("swipe-finger.png");
  ASSERT_FALSE(finger.isNull());
  int tipRow = -1;
  for (int y = 0; y < finger.height() && tipRow < 0; ++y)
    if (isSkin(finger.pixel(30, y)) && qAlpha(finger.pixel(30, y)) == 255) tipRow = y;
  EXPECT_GE(tipRow, hiddenRows);
  EXPECT_LE(tipRow, hiddenRows + 8);
}

}  // namespace
