// The initialisation assistant's last page before formatting: Next starts the formatting.
// Complete as soon as it shows.
#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

class InitializationPage : public QWidget {
  Q_OBJECT

 public:
  explicit InitializationPage(QWidget* parent = nullptr, const QString& name = QString(),
                              Qt::WindowFlags flags = Qt::WindowFlags());
  ~InitializationPage() override;

  QLabel* InfoTextLabel;

 public slots:
  void showEvent(QShowEvent* e) override;

 signals:
  void pageCompleted(bool completed);

 protected:
  QVBoxLayout* InitializationPageLayout;
  QSpacerItem* spacer1;

 protected slots:
  virtual void languageChange();

 private:
  void init();
};
