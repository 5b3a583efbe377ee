// The alert helper: which button is the default and which the cancel one, what each is labelled,
// what pressing it returns; and the toolkit's message box built from that.
#include "app/alert.h"
#include "alert_reading.h"
#include "app/alert_box.h"
#include "scripted_platform.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using Codes = std::array<int, 3>;
using Texts = std::array<QString, 3>;
// Registers the three-element arrays with the meta-type system so that QTest can use them as data
// columns for codes and texts.
Q_DECLARE_METATYPE(Codes)
Q_DECLARE_METATYPE(Texts)

class AlertTest : public QObject {
  Q_OBJECT

 private slots:
  void plansButtons_data();
  void plansButtons();
  void returnsTheLowByteOfThePressedButton_data();
  void returnsTheLowByteOfThePressedButton();
  void standardButtonTexts_data();
  void standardButtonTexts();
  void textsEndInABlank();
  void iconCodes_data();
  void iconCodes();
  void showAlertAsksThePlatform();
  void boxPlacesAndMarksButtons();
  void boxEscapePressesTheCancelButton();
  void boxWithoutCancelButtonIgnoresEscape();
  void boxReportsTheClickedPosition();
  void boxShowsTextsAsTheyAre_data();
  void boxShowsTextsAsTheyAre();
};

void AlertTest::plansButtons_data() {
  QTest::addColumn<Codes>("codes");
  QTest::addColumn<Texts>("custom");
  QTest::addColumn<Texts>("labels");
  QTest::addColumn<int>("defaultPosition");
  QTest::addColumn<int>("cancelPosition");

  // Each code's low byte picks the button kind (1 OK, 2 Cancel, 3 Yes, 4 No), while 0x100 marks
  // the default and 0x200 the escape. Positions count from 1, and 0 means none. With no default
  // flag, as here, position 1 is the default.
  QTest::newRow("single OK") << Codes{0x001, 0, 0} << Texts{} << Texts{"OK", "", ""} << 1 << 0;
  // Both flags together, 0x300, give a default only: the row expects no escape button.
  QTest::newRow("fatal OK, default and escape: default only")
      << Codes{0x301, 0, 0} << Texts{} << Texts{"OK", "", ""} << 1 << 0;
  QTest::newRow("driver prompt: Install and Cancel")
      << Codes{0x101, 0x202, 0} << Texts{"Install", "", ""} << Texts{"Install", "Cancel", ""} << 1 << 2;
  // 0x304 means default without escape, so No becomes the default and no button answers Escape.
  QTest::newRow("removal: Yes, No default") << Codes{0x003, 0x304, 0} << Texts{} << Texts{"Yes", "No", ""} << 2 << 0;
  QTest::newRow("assistant cancel: Yes, No escape")
      << Codes{0x003, 0x204, 0} << Texts{} << Texts{"Yes", "No", ""} << 1 << 2;
  QTest::newRow("memory full: Cancel default only")
      << Codes{0x302, 0, 0} << Texts{} << Texts{"Cancel", "", ""} << 1 << 0;
  // A non-empty custom text replaces the standard label at its position, so Later stands where No
  // would; empty entries keep the standard text.
  QTest::newRow("three buttons, default third, escape first")
      << Codes{0x201, 0x004, 0x103} << Texts{"", "Later", ""} << Texts{"OK", "Later", "Yes"} << 3 << 1;
  QTest::newRow("first of several defaults wins")
      << Codes{0x003, 0x104, 0x101} << Texts{} << Texts{"Yes", "No", "OK"} << 2 << 0;
  // 0x301 does not count as an escape, so the escape goes to the first button flagged 0x200 alone,
  // which is position 2 rather than 3.
  QTest::newRow("first plain escape wins")
      << Codes{0x301, 0x202, 0x204} << Texts{} << Texts{"OK", "Cancel", "No"} << 1 << 2;
  // A low byte without a standard text gets an error label, not an empty one.
  QTest::newRow("unknown button") << Codes{0x007, 0, 0} << Texts{} << Texts{"error: untranslated button text 7", "", ""}
                                  << 1 << 0;
}

void AlertTest::plansButtons() {
  QFETCH(Codes, codes);
  QFETCH(Texts, custom);
  QFETCH(Texts, labels);
  QFETCH(int, defaultPosition);
  QFETCH(int, cancelPosition);

  const AlertSpec alert = planAlert("Velmo AZRO drive", "text", "more", AlertWarning, codes, custom);
  QCOMPARE(alert.buttonTexts[0], labels[0]);
  QCOMPARE(alert.buttonTexts[1], labels[1]);
  QCOMPARE(alert.buttonTexts[2], labels[2]);
  QCOMPARE(alert.defaultPosition, defaultPosition);
  QCOMPARE(alert.cancelPosition, cancelPosition);
}

void AlertTest::returnsTheLowByteOfThePressedButton_data() {
  QTest::addColumn<Codes>("codes");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("answer");

  QTest::newRow("Yes of Yes/No") << Codes{0x003, 0x304, 0} << 1 << 3;
  QTest::newRow("No of Yes/No") << Codes{0x003, 0x304, 0} << 2 << 4;
  QTest::newRow("Install is OK") << Codes{0x101, 0x202, 0} << 1 << 1;
  QTest::newRow("Cancel of the driver prompt") << Codes{0x101, 0x202, 0} << 2 << 2;
  QTest::newRow("third button") << Codes{0x001, 0x002, 0x103} << 3 << 3;
  QTest::newRow("unknown button") << Codes{0x007, 0, 0} << 1 << 7;
  // Position 0, where no button was pressed, answers as if the second button had been: 4, from
  // 0x204.
  QTest::newRow("no position counts as the second") << Codes{0x001, 0x204, 0} << 0 << 4;
}

void AlertTest::returnsTheLowByteOfThePressedButton() {
  QFETCH(Codes, codes);
  QFETCH(int, position);
  QFETCH(int, answer);

  // The same answer must come out twice: from alertAnswer directly, and through showAlert with the
  // scripted platform pressing the given position.
  QCOMPARE(alertAnswer(codes, position), answer);

  ScriptedPlatform platform;
  platform.answers = {position};
  QCOMPARE(showAlert("Velmo AZRO drive", "text", "", AlertWarning, codes[0], codes[1], codes[2]), answer);
}

void AlertTest::standardButtonTexts_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("OK") << 0x001 << "OK";
  QTest::newRow("Cancel with flags") << 0x302 << "Cancel";
  QTest::newRow("Yes") << 0x003 << "Yes";
  QTest::newRow("No with escape") << 0x204 << "No";
  // Only the low byte picks the label, so 0x105 reads as 5 and its flag plays no part; 0 and 255
  // have no standard text either.
  QTest::newRow("zero") << 0x000 << "error: untranslated button text 0";
  QTest::newRow("five") << 0x105 << "error: untranslated button text 5";
  QTest::newRow("255") << 0x0ff << "error: untranslated button text 255";
}

void AlertTest::standardButtonTexts() {
  QFETCH(int, code);
  QFETCH(QString, text);
  QCOMPARE(standardButtonText(code), text);
}

void AlertTest::textsEndInABlank() {
  const AlertSpec alert = planAlert("Velmo AZRO drive", "Main", "", AlertCritical, {0x301, 0, 0}, {});
  QCOMPARE(alert.title, QStringLiteral("Velmo AZRO drive"));
  // planAlert appends a blank to both the text and the informative text, so even an empty
  // informative text becomes one space.
  QCOMPARE(alert.text, QStringLiteral("Main "));
  QCOMPARE(alert.informativeText, QStringLiteral(" "));
}

void AlertTest::iconCodes_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("boxIcon");
  QTest::newRow("none") << 0 << int(AlertNoIcon) << int(QMessageBox::NoIcon);
  QTest::newRow("information") << 1 << int(AlertInformation) << int(QMessageBox::Information);
  QTest::newRow("warning") << 2 << int(AlertWarning) << int(QMessageBox::Warning);
  QTest::newRow("critical") << 3 << int(AlertCritical) << int(QMessageBox::Critical);
  // The question icon has no box icon of its own and shows as information; an undefined code such
  // as 9 falls back to no icon.
  QTest::newRow("question is a note") << 4 << int(AlertQuestion) << int(QMessageBox::Information);
  QTest::newRow("undefined is plain") << 9 << int(AlertNoIcon) << int(QMessageBox::NoIcon);
}

void AlertTest::iconCodes() {
  QFETCH(int, code);
  QFETCH(int, icon);
  QFETCH(int, boxIcon);
  const AlertSpec alert = planAlert("", "text", "", code, {0x001, 0, 0}, {});
  QCOMPARE(int(alert.icon), icon);
  AlertBox box(alert);
  QCOMPARE(int(box.icon()), boxIcon);
}

void AlertTest::showAlertAsksThePlatform() {
  ScriptedPlatform platform;
  platform.answers = {1};
  // The eighth argument is a custom text for the first button. The platform answers position 1, so
  // showAlert returns the low byte of 0x101.
  QCOMPARE(showAlert("Velmo AZRO drive", "This is the first time you connect a AZRO drive to this computer.",
                     "Install it.", AlertWarning, 0x101, 0x202, 0, "Install"),
           1);
  // Exactly one alert must reach the platform, carrying the planned icon, blank-ended texts and
  // labels.
  QCOMPARE(platform.alerts.size(), 1);
  const AlertSpec& alert = platform.alerts.first();
  QCOMPARE(alert.icon, AlertWarning);
  QCOMPARE(alert.text, QStringLiteral("This is the first time you connect a AZRO drive to this computer. "));
  QCOMPARE(alert.informativeText, QStringLiteral("Install it. "));
  QCOMPARE(alert.buttonTexts[0], QStringLiteral("Install"));
  QCOMPARE(alert.buttonTexts[1], QStringLiteral("Cancel"));
  QVERIFY(alert.buttonTexts[2].isEmpty());
}

void AlertTest::boxPlacesAndMarksButtons() {
  const AlertSpec alert = planAlert("", "Remove?", "", AlertWarning, {0x003, 0x204, 0x001}, {});
  AlertBox box(alert);
  QCOMPARE(box.buttonAt(1)->text(), QStringLiteral("Yes"));
  QCOMPARE(box.buttonAt(2)->text(), QStringLiteral("No"));
  QCOMPARE(box.buttonAt(3)->text(), QStringLiteral("OK"));
  // 0x003 has no flag, so the first button is the default, and 0x204 makes the second the escape.
  QCOMPARE(box.defaultButton(), box.buttonAt(1));
  QCOMPARE(box.escapeButton(), box.buttonAt(2));
  QCOMPARE(box.windowTitle(), QString());  // the title is not shown
  QCOMPARE(box.text(), QStringLiteral("Remove? "));

  // The first button stands rightmost, the third leftmost.
  box.show();
  // The x coordinates are compared only once the window is exposed and the layout has placed the
  // buttons.
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QVERIFY(box.buttonAt(3)->x() < box.buttonAt(2)->x());
  QVERIFY(box.buttonAt(2)->x() < box.buttonAt(1)->x());
}

void AlertTest::boxEscapePressesTheCancelButton() {
  AlertBox box(planAlert("", "Cancel the assistant?", "", AlertWarning, {0x003, 0x204, 0}, {}));
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QTest::keyClick(&box, Qt::Key_Escape);
  // The box hides through the event loop, so QTRY_VERIFY polls until it is gone before the pressed
  // position is read.
  QTRY_VERIFY(!box.isVisible());
  QCOMPARE(box.pressedPosition(), 2);
}

void AlertTest::boxWithoutCancelButtonIgnoresEscape() {
  // A default-and-escape button (0x301) and a default-only one (0x304) both leave the box with no
  // escape button.
  for (const Codes& codes : {Codes{0x301, 0, 0}, Codes{0x003, 0x304, 0}}) {
    AlertBox box(planAlert("", "text", "", AlertCritical, codes, {}));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Escape);
    // close() must be refused while no escape button exists, and the box must stay visible with
    // nothing pressed.
    QVERIFY(!box.close());
    QCoreApplication::processEvents();
    QVERIFY(box.isVisible());
    QCOMPARE(box.pressedPosition(), 0);
  }
}

void AlertTest::boxReportsTheClickedPosition() {
  for (int position = 1; position <= 3; ++position) {
    AlertBox box(planAlert("", "text", "", AlertWarning, {0x001, 0x002, 0x003}, {}));
    // The click is queued on a zero-delay timer so that it runs inside exec's event loop; called
    // before exec, it would come too early to end it.
    QTimer::singleShot(0, &box, [&box, position] { box.buttonAt(position)->click(); });
    box.exec();
    QCOMPARE(box.pressedPosition(), position);
  }
}

void AlertTest::boxShowsTextsAsTheyAre_data() {
  QTest::addColumn<QString>("value");
  // Each value holds markup, entities or line breaks that a rich-text label would interpret; the
  // test expects all of them read unchanged.
  QTest::newRow("bold and a line break") << "<b>Tom</b><br>(admin)";
  QTest::newRow("picture") << "<img src=\"/tmp/face.png\">Eve";
  QTest::newRow("entity") << "Tom &amp; Jerry";
  QTest::newRow("paragraph") << "<p align=\"center\">Zoe</p>";
  QTest::newRow("link") << "<a href=\"file:///etc\">here</a>";
  QTest::newRow("lone brackets") << "a < b > c & d";
  QTest::newRow("line break") << "/dev/sdb\n<i>is</i> gone";
}

// A name, a path or a service's words, in either text, reads as it is, character for character.
void AlertTest::boxShowsTextsAsTheyAre() {
  QFETCH(QString, value);
  const QString text = QStringLiteral("Are you sure you want to remove user %1 ?").arg(value);
  const QString informativeText = QStringLiteral("%1\nPlease quit.").arg(value);
  // readAloud builds the box without running it and reads both labels through their accessible
  // names.
  const ReadAlert read = readAloud(planAlert("", text, informativeText, AlertWarning, {0x003, 0x304, 0}, {}));
  // The expected reading is the input plus the blank that planAlert appends, character for
  // character.
  QCOMPARE(read.text, text + QLatin1Char(' '));
  QCOMPARE(read.informativeText, informativeText + QLatin1Char(' '));
}

// Generates main, which creates the application object the box tests need and runs every test slot
// of AlertTest.
QTEST_MAIN(AlertTest)
#include "alert_test.moc"
