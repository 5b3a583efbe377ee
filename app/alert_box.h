// The toolkit's message box made from an AlertSpec: buttons in the places the alert gives them,
// Escape pressing the cancel button and nothing else.
#pragma once

#include "app/app_platform.h"

#include <QMessageBox>
#include <array>

class QAbstractButton;

class AlertBox : public QMessageBox {
  Q_OBJECT

 public:
  explicit AlertBox(const AlertSpec& alert, QWidget* parent = nullptr);

  // The button at a position (1..3), or null when there is none.
  QPushButton* buttonAt(int position) const;

  // The position (1..3) of the button that closed the box, or 0 while none did.
  int pressedPosition() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<QPushButton*, 3> buttons{};
  bool hasCancelButton = false;
};
