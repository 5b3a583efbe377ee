// The application style: a bullet per password character, no focus indication, and line edits
// and buttons left unpolished.
#include "app/style.h"

#include <QCheckBox>
#include <QCommonStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

namespace {

// A base style that records what it is asked to draw and polish.
class RecordingStyle : public QCommonStyle {
 public:
  // One entry for each draw call the base receives: whether the option it was given had focus.
  mutable QList<bool> focusSeen;
  // Each widget passed on to the base's polish, in order.
  QList<QWidget*> polished;
  // The caller's option: its focus state while the base draws, and whether the base got it.
  const QStyleOption* callerOption = nullptr;
  mutable QList<bool> callerFocusWhileDrawn;
  mutable QList<bool> callerOptionPassed;
  // The text of each button option that reaches the base.
  mutable QStringList buttonTexts;

  // Called at the start of every draw override. qstyleoption_cast returns null for options that
  // are not buttons, so only button options add a text.
  void see(const QStyleOption* option) const {
    focusSeen.append(option->state.testFlag(State_HasFocus));
    if (callerOption) {
      callerFocusWhileDrawn.append(callerOption->state.testFlag(State_HasFocus));
      callerOptionPassed.append(option == callerOption);
    }
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) buttonTexts.append(button->text);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    see(option);
    QCommonStyle::drawPrimitive(element, option, painter, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    see(option);
    QCommonStyle::drawControl(element, option, painter, widget);
  }
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    see(option);
    QCommonStyle::drawComplexControl(control, option, painter, widget);
  }
  void polish(QWidget* widget) override {
    polished.append(widget);
    QCommonStyle::polish(widget);
  }
};

}  // namespace

class StyleTest : public QObject {
  Q_OBJECT

 private slots:
  void passwordFieldShowsBullets();
  void otherHintsAreTheBaseStyles();
  void focusIsNeverDrawnAndTheOptionIsGivenBack();
  void callersOptionIsNeverChanged();
  void lineEditsAndButtonsAreNotPolished();
};

void StyleTest::passwordFieldShowsBullets() {
  qmacazrostyle style;
  // 0x2022 is the Unicode bullet character.
  QCOMPARE(style.styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);

  QLineEdit field;
  field.setStyle(&style);
  field.setEchoMode(QLineEdit::Password);
  field.setText(QStringLiteral("secret12"));
  // Eight characters typed show as eight bullets.
  QCOMPARE(field.displayText(), QString(8, QChar(0x2022)));
}

void StyleTest::otherHintsAreTheBaseStyles() {
  auto* base = new QCommonStyle;
  // Read from a plain QCommonStyle before wrapping it, so the wrapper must give back the base's
  // own answer for a hint it does not change.
  const int expected = base->styleHint(QStyle::SH_DialogButtons_DefaultButton);
  qmacazrostyle style(base);
  QCOMPARE(style.styleHint(QStyle::SH_DialogButtons_DefaultButton), expected);
}

void StyleTest::focusIsNeverDrawnAndTheOptionIsGivenBack() {
  auto* base = new RecordingStyle;
  qmacazrostyle style(base);
  QImage canvas(40, 20, QImage::Format_ARGB32);
  QPainter painter(&canvas);

  QStyleOptionButton button;
  button.rect = QRect(0, 0, 40, 20);
  button.state = QStyle::State_Enabled | QStyle::State_HasFocus;
  // Three draw paths are covered: a control, a primitive and a complex control, each given an
  // option that has focus.
  style.drawControl(QStyle::CE_PushButton, &button, &painter);
  style.drawPrimitive(QStyle::PE_FrameFocusRect, &button, &painter);
  QStyleOptionComboBox combo;
  combo.rect = QRect(0, 0, 40, 20);
  combo.state = QStyle::State_Enabled | QStyle::State_HasFocus;
  style.drawComplexControl(QStyle::CC_ComboBox, &combo, &painter);

  // The list must not be empty, so that the next check cannot pass with nothing drawn.
  QVERIFY(!base->focusSeen.isEmpty());
  QVERIFY(!base->focusSeen.contains(true));
  // The caller's options are as they were.
  QVERIFY(button.state.testFlag(QStyle::State_HasFocus));
  QVERIFY(combo.state.testFlag(QStyle::State_HasFocus));
}

void StyleTest::callersOptionIsNeverChanged() {
  auto* base = new RecordingStyle;
  qmacazrostyle style(base);
  QImage canvas(40, 20, QImage::Format_ARGB32);
  QPainter painter(&canvas);

  QStyleOptionButton button;
  button.rect = QRect(0, 0, 40, 20);
  button.text = QStringLiteral("OK");
  button.state = QStyle::State_Enabled | QStyle::State_HasFocus;
  // Set before each draw so that see can read the caller's option while the base is drawing.
  base->callerOption = &button;
  style.drawControl(QStyle::CE_PushButtonLabel, &button, &painter);
  style.drawPrimitive(QStyle::PE_FrameFocusRect, &button, &painter);
  QStyleOptionSlider slider;
  slider.rect = QRect(0, 0, 40, 20);
  slider.state = QStyle::State_Enabled | QStyle::State_HasFocus;
  base->callerOption = &slider;
  style.drawComplexControl(QStyle::CC_Slider, &slider, &painter);

  // The base drew from copies of the options' own classes, the callers' options untouched.
  QVERIFY(!base->callerFocusWhileDrawn.isEmpty());
  QVERIFY(!base->callerFocusWhileDrawn.contains(false));
  QVERIFY(!base->callerOptionPassed.contains(true));
  QVERIFY(!base->focusSeen.contains(true));
  // The copy the base receives keeps the button's text, so copying loses no button fields.
  QCOMPARE(base->buttonTexts.first(), QStringLiteral("OK"));
}

void StyleTest::lineEditsAndButtonsAreNotPolished() {
  auto* base = new RecordingStyle;
  qmacazrostyle style(base);
  QLineEdit field;
  QPushButton button;
  QCheckBox check;
  QLabel label;
  for (QWidget* widget : std::initializer_list<QWidget*>{&field, &button, &check, &label}) style.polish(widget);
  // Only the label reaches the base; the line edit, push button and check box are stopped before
  // it.
  QCOMPARE(base->polished, QList<QWidget*>{&label});
}

QTEST_MAIN(StyleTest)
#include "style_test.moc"
