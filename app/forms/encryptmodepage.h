// Fifth page of the initialisation assistant: DES or Triple DES. The choice on screen is written
// into the session each time the page shows, on each change of choice however made, and on each
// click; the page is always complete.
#pragma once

#include <QWidget>

Q_MOC_INCLUDE("app/azro_crypt_device.h")

class AZROcryptDevice;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;

class EncryptModePage : public QWidget {
  Q_OBJECT

 public:
  explicit EncryptModePage(QWidget* parent = nullptr, const QString& name = QString(),
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~EncryptModePage() override;

  QFrame* buttonGroup3;
  QLabel* InfoTextLabel;
  QLabel* EncryptTextLabel;
  QRadioButton* DESRadioButton;
  QRadioButton* TripleDESRadioButton;
  QLabel* InfoTextLabel_2;

 public slots:
  // The session (not owned), before the page first shows.
  virtual void setAZRODevice(AZROcryptDevice* theAZRO);
  void showEvent(QShowEvent* e) override;
  virtual void encryptModeToggled();

 signals:
  void pageCompleted(bool completed);

 protected:
  QVBoxLayout* EncryptModePageLayout;
  QSpacerItem* spacer1;
  QVBoxLayout* buttonGroup3Layout;
  QGridLayout* layout1;
  QSpacerItem* spacer2;
  QSpacerItem* spacer3;
  QButtonGroup* modes;

 protected slots:
  virtual void languageChange();

 private:
  void init();

  AZROcryptDevice* device = nullptr;
  // Whether the choice was written since a button was last pressed: a click then adds nothing.
  bool writtenSincePress = false;
};
