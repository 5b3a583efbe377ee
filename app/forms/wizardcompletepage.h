// The initialisation assistant's last page, after formatting: where to find the drive's volume.
// Complete as soon as it shows, so that Finish can close the assistant.
#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

class WizardCompletePage : public QWidget {
  Q_OBJECT

 public:
  explicit WizardCompletePage(QWidget* parent = nullptr, const QString& name = QString(),
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~WizardCompletePage() override;

  QLabel* CongratsTextLabel;

 public slots:
  virtual void init();

 signals:
  void pageCompleted(bool completed);

 protected:
  void showEvent(QShowEvent* e) override;

  QVBoxLayout* WizardCompletePageLayout;
  QSpacerItem* spacer1;

 protected slots:
  virtual void languageChange();
};
