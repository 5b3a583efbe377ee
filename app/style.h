// The application style: the platform's own style without any focus indication, with a bullet for
// each character of a password field, and leaving line edits and buttons unpolished.
#pragma once

#include <QProxyStyle>

class qmacazrostyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Over the given style (taken over), or over the platform's default style when null.
  explicit qmacazrostyle(QStyle* base = nullptr);
  ~qmacazrostyle() override;

  using QProxyStyle::polish;
  void polish(QWidget* widget) override;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};
