/*
 * A proxy style that draws through the base style with the focus flag cleared, so no focus
 * indication appears. Options of a known class are copied, and the copy is drawn. Null, unfocused
 * or unknown options pass through unchanged. The password character hint is answered here, and
 * line edits and buttons skip the base style's polish.
 */
#include "app/style.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyleOption>

namespace {

// Returned for SH_LineEdit_PasswordCharacter, a hint whose value is a character code.
constexpr int bulletCharacter = 0x2022;

// The option's own class, copied with the focus state cleared, is handed to draw; false when the
// option is not of that class. The caller's option is left as it is.
template <typename Option, typename Draw>
bool drawCopyAs(const QStyleOption* option, const Draw& draw) {
  // Type and version must match exactly. Copying a derived option through a smaller class would
  // slice off fields the base style reads, such as a QStyleOptionButton's text.
  if (option->type != Option::Type || option->version != Option::Version) return false;
  Option copy(*static_cast<const Option*>(option));
  copy.state &= ~QStyle::State_HasFocus;
  draw(&copy);
  return true;
}

// Tries QStyleOptionComplex and then each complex option class. Because matching is exact, at most
// one attempt draws.
template <typename Draw>
bool drawComplexCopy(const QStyleOption* option, const Draw& draw) {
  return drawCopyAs<QStyleOptionComplex>(option, draw) || drawCopyAs<QStyleOptionSlider>(option, draw) ||
         drawCopyAs<QStyleOptionSpinBox>(option, draw) || drawCopyAs<QStyleOptionToolButton>(option, draw) ||
         drawCopyAs<QStyleOptionComboBox>(option, draw) || drawCopyAs<QStyleOptionTitleBar>(option, draw) ||
         drawCopyAs<QStyleOptionGroupBox>(option, draw) || drawCopyAs<QStyleOptionSizeGrip>(option, draw);
}

template <typename Draw>
void drawWithoutFocus(const QStyleOption* option, const Draw& draw) {
  // Unfocused options need no copy, and a null option is passed on to the base style as is.
  if (!option || !option->state.testFlag(QStyle::State_HasFocus)) {
    draw(option);
    return;
  }
  // The order does not matter, since each attempt fails at once on a type or version mismatch. The
  // complex classes are tried last through drawComplexCopy.
  const bool copied =
      drawCopyAs<QStyleOption>(option, draw) || drawCopyAs<QStyleOptionFocusRect>(option, draw) ||
      drawCopyAs<QStyleOptionFrame>(option, draw) || drawCopyAs<QStyleOptionTabWidgetFrame>(option, draw) ||
      drawCopyAs<QStyleOptionTabBarBase>(option, draw) || drawCopyAs<QStyleOptionHeader>(option, draw) ||
      drawCopyAs<QStyleOptionHeaderV2>(option, draw) || drawCopyAs<QStyleOptionButton>(option, draw) ||
      drawCopyAs<QStyleOptionTab>(option, draw) || drawCopyAs<QStyleOptionToolBar>(option, draw) ||
      drawCopyAs<QStyleOptionProgressBar>(option, draw) || drawCopyAs<QStyleOptionMenuItem>(option, draw) ||
      drawCopyAs<QStyleOptionDockWidget>(option, draw) || drawCopyAs<QStyleOptionViewItem>(option, draw) ||
      drawCopyAs<QStyleOptionToolBox>(option, draw) || drawCopyAs<QStyleOptionRubberBand>(option, draw) ||
      drawCopyAs<QStyleOptionGraphicsItem>(option, draw) || drawComplexCopy(option, draw);
  // An option class of its own (a custom widget's) is drawn as given.
  if (!copied) draw(option);
}

}  // namespace

qmacazrostyle::qmacazrostyle(QStyle* base) : QProxyStyle(base) {}

qmacazrostyle::~qmacazrostyle() = default;

// The early return means whatever the base style's polish sets on a line edit or button is never
// applied. A null widget still goes to the base.
void qmacazrostyle::polish(QWidget* widget) {
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget)) return;
  QProxyStyle::polish(widget);
}

void qmacazrostyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  // drawn is either the caller's option or a copy that lives only for this call, so the lambda
  // must not keep it.
  drawWithoutFocus(option,
                   [&](const QStyleOption* drawn) { QProxyStyle::drawPrimitive(element, drawn, painter, widget); });
}

void qmacazrostyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  drawWithoutFocus(option,
                   [&](const QStyleOption* drawn) { QProxyStyle::drawControl(element, drawn, painter, widget); });
}

// This does not use drawWithoutFocus: the option is already complex, so only the complex classes
// can match.
void qmacazrostyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
  if (!option || !option->state.testFlag(QStyle::State_HasFocus)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const auto draw = [&](const QStyleOption* drawn) {
    // The cast back holds because drawn is either the original option or a copy of one of the
    // complex classes.
    QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex*>(drawn), painter, widget);
  };
  // A focused option of a custom complex class is drawn with its focus left on.
  if (!drawComplexCopy(option, draw)) draw(option);
}

int qmacazrostyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  if (hint == SH_LineEdit_PasswordCharacter) return bulletCharacter;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
