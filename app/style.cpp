#include "app/style.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyleOption>

namespace {

constexpr int bulletCharacter = 0x2022;

// Clears the focus state of an option for one drawing call and puts it back afterwards. The
// options come from the widget being drawn, which owns them for the duration of the call.
class FocusHidden
{
public:
    explicit FocusHidden(const QStyleOption *option)
        : option(const_cast<QStyleOption *>(option)),
          hadFocus(option && option->state.testFlag(QStyle::State_HasFocus))
    {
        if (hadFocus)
            this->option->state &= ~QStyle::State_HasFocus;
    }
    ~FocusHidden()
    {
        if (hadFocus)
            option->state |= QStyle::State_HasFocus;
    }
    FocusHidden(const FocusHidden &) = delete;
    FocusHidden &operator=(const FocusHidden &) = delete;

private:
    QStyleOption *option;
    bool hadFocus;
};

} // namespace

qmacazrostyle::qmacazrostyle(QStyle *base)
    : QProxyStyle(base)
{
}

qmacazrostyle::~qmacazrostyle() = default;

void qmacazrostyle::polish(QWidget *widget)
{
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractButton *>(widget))
        return;
    QProxyStyle::polish(widget);
}

void qmacazrostyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    FocusHidden hidden(option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void qmacazrostyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const
{
    FocusHidden hidden(option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void qmacazrostyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    FocusHidden hidden(option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int qmacazrostyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return bulletCharacter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
