// Shows what the tool does on a machine without a display: one run of the tool itself, worked as
// a person would, with a picture of every page and alert saved into a folder.
//   QT_QPA_PLATFORM=offscreen <build>/app/app_tool_tour <folder> assistant|management
// "assistant" initialises a drive in factory state; "management", run with the drive plugged in
// again, logs in, adds a user, removes the first one and unlocks the drive. The drive is the one
// AZRO_DRIVE_REGISTRY names; its fingerprint module's user swipes by himself.
#include "app/alert_box.h"
#include "app/application.h"
#include "app/start_up.h"
#include "tool_walk.h"

#include <QDir>
#include <cstdio>

namespace {

// Typed in both runs: the drive of a tour is made for it and thrown away afterwards.
const QString tourPassPhrase = QStringLiteral("Marble-Harbor-Quince-2718");

}  // namespace

class ToolTour : public QObject {
  Q_OBJECT

 public:
  ToolTour(const QString& folder, const QString& part) : folder(folder), part(part) {}

  bool saved = true;

 private slots:
  void walk();

 private:
  void picture(QWidget& window, const QString& moment) {
    QApplication::processEvents();
    const QString path =
        folder.filePath(QStringLiteral("%1-%2-%3.png").arg(part).arg(++pictures, 2, 10, QLatin1Char('0')).arg(moment));
    if (window.grab().save(path)) {
      std::printf("%s\n", qPrintable(path));
    } else {
      std::fprintf(stderr, "app_tool_tour: cannot write %s\n", qPrintable(path));
      saved = false;
    }
  }

  const QDir folder;
  const QString part;
  int pictures = 0;
};

void ToolTour::walk() {
  ScriptedPlatform platform;
  // Each alert as the tool shows it, answered as scripted.
  platform.onAlert = [this](const AlertSpec& alert) {
    AlertBox box(alert);
    box.show();
    picture(box, QStringLiteral("alert"));
  };
  const Snapshot shot = [this](QWidget& window, const QString& moment) { picture(window, moment); };
  DialogSequence sequence;
  if (part == QLatin1String("assistant"))
    walkTheAssistant(sequence, platform, tourPassPhrase, shot);
  else
    walkTheManagementTool(sequence, platform, tourPassPhrase, shot);

  QCOMPARE(runTool(*qobject_cast<QMacAzroApplication*>(QCoreApplication::instance())), 0);
  QVERIFY2(sequence.allWorked(), qPrintable(QStringLiteral("dialogs shown: ") + sequence.shown.join(", ")));
  QVERIFY(platform.exitStatuses.isEmpty());
  QVERIFY(saved);
}

int main(int argc, char** argv) {
  QMacAzroApplication app(QString::fromLatin1(azroApplicationId), argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 3 ||
      (arguments[2] != QLatin1String("assistant") && arguments[2] != QLatin1String("management"))) {
    std::fputs("usage: app_tool_tour <folder> assistant|management\n", stderr);
    return 2;
  }
  ToolTour tour(arguments[1], arguments[2]);
  char silent[] = "-silent";
  char* testArguments[] = {argv[0], silent};
  return QTest::qExec(&tour, 2, testArguments);
}
#include "tool_tour.moc"
