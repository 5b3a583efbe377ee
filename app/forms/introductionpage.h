// First page of the initialisation assistant: the welcome text. Complete as soon as it shows.
#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

class IntroductionPage : public QWidget {
  Q_OBJECT

 public:
  explicit IntroductionPage(QWidget* parent = nullptr, const QString& name = QString(),
                            Qt::WindowFlags flags = Qt::WindowFlags());
  ~IntroductionPage() override;

  QLabel* IntroTextLabel;

 public slots:
  virtual void init();

 signals:
  void pageCompleted(bool completed);

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* IntroductionPageLayout;
  QSpacerItem* spacer1;

 protected slots:
  virtual void languageChange();
};
