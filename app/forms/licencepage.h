// Second page of the initialisation assistant: the licence agreement, which the user must accept
// before going on.
#pragma once

#include <QWidget>

class QButtonGroup;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QRadioButton;
class QSpacerItem;
class QTextBrowser;

class LicencePage : public QWidget {
  Q_OBJECT

 public:
  explicit LicencePage(QWidget* parent = nullptr, const QString& name = QString(),
                       Qt::WindowFlags flags = Qt::WindowFlags());
  ~LicencePage() override;

  QTextBrowser* LicenceTextBrowser;
  QFrame* buttonGroup2;
  QRadioButton* IDisagreeRadioButton;
  QRadioButton* IAgreeRadioButton;

 public slots:
  virtual void init();
  // Complete exactly while "I agree" is checked.
  virtual void iagreeToggled();

 signals:
  void pageCompleted(bool completed);

 protected:
  void showEvent(QShowEvent* e) override;

  QGridLayout* LicencePageLayout;
  QSpacerItem* spacer1;
  QHBoxLayout* buttonGroup2Layout;
  QButtonGroup* answers;

 protected slots:
  virtual void languageChange();
};
