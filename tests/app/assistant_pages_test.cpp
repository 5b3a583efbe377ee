// The initialisation assistant's own pages, each on its own, over a session of a software drive:
// what they report to the assistant and what they write into the session.
#include "app/azro_crypt_device.h"
#include "app/forms/encryptmodepage.h"
#include "app/forms/initializationpage.h"
#include "app/forms/introductionpage.h"
#include "app/forms/licencepage.h"
#include "app/forms/passphrasepage.h"
#include "app/forms/passprintpage.h"
#include "app/forms/wizardcompletepage.h"
#include "app/style.h"
#include "check_routes.h"
#include "dialog_driver.h"
#include "software_drive.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <functional>

namespace {

// The values a page reported through pageCompleted, in order.
QList<bool> reports(const QSignalSpy& spy) {
  QList<bool> values;
  for (const QList<QVariant>& arguments : spy) values.append(arguments.value(0).toBool());
  return values;
}

// Shows the page, raises it and waits until the window system reports it active, returning false
// if it never does. The pass-phrase test needs this because its keys and clicks go to
// QApplication::focusWidget(), which only lands in the page once its window is active.
bool showActive(QWidget& page) {
  page.show();
  page.activateWindow();
  return QTest::qWaitForWindowActive(&page);
}

// Hiding and showing again gives the page a second show event, so a test can count the
// pageCompleted reports that each showing makes apart from those that user actions make.
void reshow(QWidget& page) {
  page.hide();
  page.show();
}

}  // namespace

// Each test gets a fresh SoftwareDrive from init, and the first entry of deviceList found after it
// as the session that the pages read and write.
class AssistantPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // The style is set once, before any page is built, so every page is laid out under it.
  // QApplication takes ownership of the style object.
  void initTestCase() { QApplication::setStyle(new qmacazrostyle); }
  void init();
  void cleanup();
  void informationPages_data();
  void informationPages();
  void licenceGatesNext();
  void encryptionMode_data();
  void encryptionMode();
  void encryptionModeTooltip();
  void passPhraseEntry_data();
  void passPhraseEntry();
  void inputControlsAreNamed();

 private:
  // Owns the software drive for one test; cleanup destroys it.
  std::unique_ptr<SoftwareDrive> drive;
  // Not owned here: it points into deviceList and is nulled in cleanup so no test reaches a
  // session left over from the previous one.
  AZROcryptDevice* session = nullptr;
};

// The drive must exist before getDeviceList runs, or the list has nothing to return. The QVERIFY
// ends the test at once when no device was found, so later tests never dereference a null session.
void AssistantPagesTest::init() {
  drive = std::make_unique<SoftwareDrive>();
  getDeviceList();
  session = deviceList.value(0);
  QVERIFY(session);
}

void AssistantPagesTest::cleanup() {
  drive.reset();
  session = nullptr;
}

using PageMaker = std::function<std::pair<QWidget*, QLabel*>()>;
// Registering the factory type lets it be a QTest data column. Each row builds its page only when
// the test calls it, and the caller takes ownership of the widget; the label is a child of that
// page.
Q_DECLARE_METATYPE(PageMaker)

void AssistantPagesTest::informationPages_data() {
  QTest::addColumn<PageMaker>("make");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");

  QTest::newRow("introduction")
      << PageMaker([] {
           auto* page = new IntroductionPage;
           return std::pair<QWidget*, QLabel*>(page, page->IntroTextLabel);
         })
      << "Introduction"
      << "<p align=\"center\"><font size=\"+1\"><b>Welcome<br></b></font></p>\nThis assistant will help you "
         "configure your AZRO drive and create your user profile.";
  QTest::newRow("initialisation")
      << PageMaker([] {
           auto* page = new InitializationPage;
           return std::pair<QWidget*, QLabel*>(page, page->InfoTextLabel);
         })
      << "Initialization"
      << "<p><font size=\"+1\"><b>Press the \"Next\" button to finalize the installation of your Velmo AZRO "
         "drive.</b></font></p>\n<p>If you want to check your configuration parameters, press the "
         "\"Previous\" button.</p>";
  // The text of init, not of languageChange: no line break, and where the volume is.
  QTest::newRow("completion")
      << PageMaker([] {
           auto* page = new WizardCompletePage;
           return std::pair<QWidget*, QLabel*>(page, page->CongratsTextLabel);
         })
      << "Configuration Complete"
      << "<p align=\"center\"><font size=\"+1\"><b>Congratulations!</b></font></p>Your AZRO drive is now ready "
         "to use. To access it, click on the \"AZRO\" volume mounted on your desktop.";
}

// The page is wrapped in a unique_ptr so it is deleted when the row ends, taking the label with
// it. The caption, the label text and an 11-pixel font are checked before anything is shown.
void AssistantPagesTest::informationPages() {
  QFETCH(PageMaker, make);
  QFETCH(QString, caption);
  QFETCH(QString, text);

  const auto [made, label] = make();
  std::unique_ptr<QWidget> page(made);
  QCOMPARE(page->windowTitle(), caption);
  QCOMPARE(label->text(), text);
  QCOMPARE(label->font().pixelSize(), 11);

  // The string-based SIGNAL form is used because only QWidget* is known here, so no member-pointer
  // signal can be named.
  QSignalSpy spy(page.get(), SIGNAL(pageCompleted(bool)));
  page->show();
  reshow(*page);
  // One true report per showing: the first show and the show inside reshow.
  QCOMPARE(reports(spy), (QList<bool>{true, true}));
}

void AssistantPagesTest::licenceGatesNext() {
  LicencePage page;
  QCOMPARE(page.windowTitle(), QStringLiteral("Licence Agreement"));
  QVERIFY(page.IDisagreeRadioButton->isChecked());
  QCOMPARE(page.IAgreeRadioButton->text(), QStringLiteral("I agree"));
  QCOMPARE(page.IDisagreeRadioButton->text(), QStringLiteral("I disagree"));
  // Plain text, shown as it is.
  QVERIFY(page.LicenceTextBrowser->toPlainText().startsWith(QStringLiteral("Please read this licence agreement")));
  QVERIFY(page.LicenceTextBrowser->isReadOnly());

  QSignalSpy spy(&page, &LicencePage::pageCompleted);
  page.show();
  QTest::mouseClick(page.IAgreeRadioButton, Qt::LeftButton);
  QTest::mouseClick(page.IDisagreeRadioButton, Qt::LeftButton);
  QTest::mouseClick(page.IAgreeRadioButton, Qt::LeftButton);
  reshow(page);
  QVERIFY(page.IAgreeRadioButton->isChecked() && !page.IDisagreeRadioButton->isChecked());
  QCOMPARE(reports(spy), (QList<bool>{false, true, false, true, true}));
}

// A row lists the actions in order, the mode expected in the session afterwards, and how many true
// reports pageCompleted made in all, the one from showing included.
void AssistantPagesTest::encryptionMode_data() {
  // "des", "triple": clicked; "toggle <button>": its accessible action; "set <button>": checked by code.
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("mode");  // -1: nothing written since the last action
  QTest::addColumn<int>("reportsMade");

  // Showing alone writes DES (0) and reports once.
  QTest::newRow("shown, untouched") << QStringList{} << 0 << 1;
  QTest::newRow("triple DES") << QStringList{"triple"} << 1 << 2;
  QTest::newRow("triple DES, then DES") << QStringList{"triple", "des"} << 0 << 3;
  // Both clicks on the already checked DES button report and write, giving the showing plus two
  // reports.
  QTest::newRow("the checked button again") << QStringList{"des", "des"} << 0 << 3;
  QTest::newRow("triple DES, shown again") << QStringList{"triple", "reshow"} << 1 << 3;
  // Written once per change of choice, whatever made it; only a click writes an unchanged one.
  QTest::newRow("triple DES by its accessible action") << QStringList{"toggle triple"} << 1 << 2;
  QTest::newRow("triple DES from code") << QStringList{"set triple"} << 1 << 2;
  QTest::newRow("back to DES by its accessible action") << QStringList{"triple", "toggle des"} << 0 << 3;
  QTest::newRow("back to DES from code") << QStringList{"triple", "set des"} << 0 << 3;
  // The accessible toggle on the button that is already checked changes nothing, so the spoiled -1
  // stays and only the showing reports.
  QTest::newRow("the checked button by its accessible action") << QStringList{"toggle des"} << -1 << 1;
}

// The mode is spoiled to -1 after the device is attached, so any value read back must have been
// written by the page itself.
void AssistantPagesTest::encryptionMode() {
  QFETCH(QStringList, actions);
  QFETCH(int, mode);
  QFETCH(int, reportsMade);

  EncryptModePage page;
  page.setAZRODevice(session);
  session->encryptionMode = -1;
  QSignalSpy spy(&page, &EncryptModePage::pageCompleted);
  page.show();
  for (const QString& action : actions) {
    if (action == QLatin1String("reshow")) {
      session->encryptionMode = -1;
      reshow(page);
    } else {
      // Clicking writes the choice even when it did not change: spoil it first.
      session->encryptionMode = -1;
      // Example: "toggle des" splits into two words and picks DESRadioButton with the accessible
      // route, while "triple" is one word, so an empty route name is passed and checkRouteNamed
      // falls back to a click.
      const QStringList words = action.split(QChar(' '));
      turnOn(words.last() == QLatin1String("des") ? page.DESRadioButton : page.TripleDESRadioButton,
             checkRouteNamed(words.size() > 1 ? words.first() : QString()));
    }
  }
  QCOMPARE(session->encryptionMode, mode);
  QCOMPARE(reports(spy), QList<bool>(reportsMade, true));
  // For the -1 row this also confirms that DES is still the checked button.
  QCOMPARE(page.TripleDESRadioButton->isChecked(), mode == 1);
}

// Only the information label carries a tooltip; both radio buttons must have none.
void AssistantPagesTest::encryptionModeTooltip() {
  EncryptModePage page;
  QCOMPARE(page.windowTitle(), QStringLiteral("Encryption Mode"));
  QCOMPARE(page.InfoTextLabel->toolTip(),
           QStringLiteral("Triple DES encrypts data in 128-bit blocks and its data transfer speed is up to 10MB/s."));
  QVERIFY(page.DESRadioButton->toolTip().isEmpty() && page.TripleDESRadioButton->toolTip().isEmpty());
  QCOMPARE(page.DESRadioButton->text(), QStringLiteral("DES (normal security, high speed transfer)"));
  QCOMPARE(page.TripleDESRadioButton->text(), QStringLiteral("Triple DES (high security, slower transfer)"));
}

void AssistantPagesTest::passPhraseEntry_data() {
  // Script steps: "type:<text>" key by key into the focused field, "tab", "backspace",
  // "focus:<field>" a click into a field, "paste:<text>" and "compose:<text>" into the focused
  // field, "set:<text>" given by program to all six fields.
  QTest::addColumn<QStringList>("script");
  QTest::addColumn<QString>("passPhrase");
  QTest::addColumn<bool>("complete");
  QTest::addColumn<QString>("focus");
  // The refusal column states whether RefusedCharTextLabel is visible at the end.
  QTest::addColumn<bool>("refused");  // the refusal shows

  // 24 characters, eight for each of a row's three fields. The fields named 0x make the first row
  // and those named 1x the second.
  const QString phrase = QStringLiteral("abcdefgh12345678ABCDEFGH");
  QTest::newRow("empty, shown") << QStringList{} << QString() << false << "PassLineEdit00" << false;
  QTest::newRow("eight characters move on")
      << QStringList{"type:abcdefgh"} << "abcdefgh" << false << "PassLineEdit01" << false;
  QTest::newRow("sixteen characters move on")
      << QStringList{"type:abcdefgh12345678"} << "abcdefgh12345678" << false << "PassLineEdit02" << false;
  // Typing past the end of the third field leaves focus there, since no field follows it in the
  // row.
  QTest::newRow("first row: the last field stays")
      << QStringList{"type:" + phrase} << phrase << false << "PassLineEdit02" << false;
  QTest::newRow("both rows the same") << QStringList{"type:" + phrase, "tab", "type:" + phrase} << phrase << true
                                      << "PassLineEdit12" << false;
  // Equal rows of 12 characters do not complete the page, and the first row's text is still
  // written to the session.
  QTest::newRow("both rows the same, too short")
      << QStringList{"type:abcdefgh1234", "focus:PassLineEdit10", "type:abcdefgh1234"} << "abcdefgh1234" << false
      << "PassLineEdit11" << false;
  QTest::newRow("rows differ in letter case") << QStringList{"type:" + phrase, "tab", "type:abcdefgh12345678ABCDEFGh"}
                                              << phrase << false << "PassLineEdit12" << false;
  QTest::newRow("rows differ in one character") << QStringList{"type:" + phrase, "tab", "type:abcdefgh12345679ABCDEFGH"}
                                                << phrase << false << "PassLineEdit12" << false;
  // Whatever the second row holds, the session takes the first row's text.
  QTest::newRow("second row first") << QStringList{"focus:PassLineEdit10", "type:" + phrase, "focus:PassLineEdit00",
                                                   "type:abcdefgh1234"}
                                    << "abcdefgh1234" << false << "PassLineEdit01" << false;
  QTest::newRow("a character deleted from a complete page")
      << QStringList{"type:" + phrase, "tab", "type:" + phrase, "backspace"} << phrase << false << "PassLineEdit12"
      << false;
  // The field takes eight characters and drops the ninth, and the refusal label stays hidden
  // because the character itself is allowed. The session gets the first row's fields joined, here
  // only the third.
  QTest::newRow("a ninth character is refused")
      << QStringList{"focus:PassLineEdit02", "type:123456789"} << "12345678" << false << "PassLineEdit02" << false;
  QTest::newRow("a longer paste is cut to eight")
      << QStringList{"paste:abcdefghijkl"} << "abcdefgh" << false << "PassLineEdit01" << false;
  // Trace: "zzz" goes into the second field; then eight characters fill the first, focus moves on
  // and selects "zzz", so "1" replaces it, giving "abcdefgh1".
  QTest::newRow("landing on a filled field selects it")
      << QStringList{"focus:PassLineEdit01", "type:zzz", "focus:PassLineEdit00", "type:abcdefgh1"} << "abcdefgh1"
      << false << "PassLineEdit01" << false;
  QTest::newRow("spaces count, nothing is trimmed")
      << QStringList{"type: bcdefg  2345678ABCDEFG ", "tab", "type: bcdefg  2345678ABCDEFG "}
      << " bcdefg  2345678ABCDEFG " << true << "PassLineEdit12" << false;

  const QString cyrillic = QString::fromUtf8("ЖЖЖЖЖЖЖЖ");
  QStringList everyField;
  for (const char* field :
       {"PassLineEdit00", "PassLineEdit01", "PassLineEdit02", "PassLineEdit10", "PassLineEdit11", "PassLineEdit12"})
    everyField << QStringLiteral("focus:") + QLatin1String(field) << "type:" + cyrillic;
  // Every Cyrillic key is refused, so all six fields stay empty; focus ends in the field clicked
  // last.
  QTest::newRow("Cyrillic in all six fields is refused")
      << everyField << QString() << false << "PassLineEdit12" << true;
  QTest::newRow("a refused character among others")
      << QStringList{QString::fromUtf8("type:abcЖ")} << "abc" << false << "PassLineEdit00" << true;
  // The next accepted key hides the refusal label that the previous refused key showed.
  QTest::newRow("the next character let in takes the refusal away")
      << QStringList{QString::fromUtf8("type:abcЖd")} << "abcd" << false << "PassLineEdit00" << false;
  QTest::newRow("a paste with a Cyrillic letter is refused whole")
      << QStringList{QString::fromUtf8("paste:abcЖ")} << QString() << false << "PassLineEdit00" << true;
  QTest::newRow("a paste with a control character is refused whole")
      << QStringList{"paste:ab\a" "c"} << QString() << false << "PassLineEdit00" << true;
  QTest::newRow("a composed Cyrillic letter is refused")
      << QStringList{QString::fromUtf8("compose:Ж")} << QString() << false << "PassLineEdit00" << true;
  // 24 characters, all within Latin-1, so both rows fill completely.
  const QString latin1 = QString::fromUtf8("Crème-Brûlée-Straße-ÿ123");
  QTest::newRow("Latin-1 letters count") << QStringList{"type:" + latin1, "tab", "type:" + latin1} << latin1 << true
                                         << "PassLineEdit12" << false;
  // Equal rows of 24 characters set by program still never complete the page, and the refusal
  // shows although nothing was typed.
  QTest::newRow("given by program, text the drive cannot store never completes")
      << QStringList{"set:" + cyrillic} << cyrillic + cyrillic + cyrillic << false << "PassLineEdit11" << true;
}

// The stale "left over" phrase is set after the device is attached, so showing must replace it.
// Showing with empty fields reports false before any step runs.
void AssistantPagesTest::passPhraseEntry() {
  QFETCH(QStringList, script);
  QFETCH(QString, passPhrase);
  QFETCH(bool, complete);
  QFETCH(QString, focus);
  QFETCH(bool, refused);

  PassPhrasePage page;
  page.setAZRODevice(session);
  session->passPhrase = QStringLiteral("left over");
  QSignalSpy spy(&page, &PassPhrasePage::pageCompleted);
  QVERIFY(showActive(page));
  QCOMPARE(reports(spy), QList<bool>{false});

  for (const QString& step : script) {
    // section with only a start index keeps everything after the first colon, so text that
    // contains colons is typed whole. For "tab" and "backspace" the argument is empty and unused.
    const QString argument = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(QLatin1String("type:"))) {
      typeText(argument);
    } else if (step == QLatin1String("tab")) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (step == QLatin1String("backspace")) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    } else if (step.startsWith(QLatin1String("focus:"))) {
      auto* field = page.findChild<QLineEdit*>(argument);
      QVERIFY(field);
      QTest::mouseClick(field, Qt::LeftButton);
      // Moving the cursor to the end without selecting makes typing append, whatever point inside
      // the field the click hit.
      field->end(false);
    } else if (step.startsWith(QLatin1String("paste:"))) {
      pasteText(argument);
    } else if (step.startsWith(QLatin1String("compose:"))) {
      composeText(argument);
    } else if (step.startsWith(QLatin1String("set:"))) {
      // Sets the text directly on every QLineEdit under frame57, without key events.
      for (QLineEdit* field : page.frame57->findChildren<QLineEdit*>()) field->setText(argument);
    }
  }
  QCOMPARE(session->passPhrase, passPhrase);
  // Only the last report counts, because earlier steps may have reported either value.
  QCOMPARE(reports(spy).last(), complete);
  QCOMPARE(QApplication::focusWidget()->objectName(), focus);
  QCOMPARE(page.RefusedCharTextLabel->isVisible(), refused);
  // The refusal text is checked even when the label is hidden.
  QCOMPARE(page.RefusedCharTextLabel->text(), QStringLiteral("This character cannot be used in a pass phrase."));
}

// What a screen reader says for each control a person can operate: its accessible name, or the
// text of a button.
void AssistantPagesTest::inputControlsAreNamed() {
  // The pages are built inside a lambda so the vector can be const; each unique_ptr deletes its
  // page when the test ends.
  const std::vector<std::unique_ptr<QWidget>> pages = [] {
    std::vector<std::unique_ptr<QWidget>> made;
    made.emplace_back(new LicencePage);
    made.emplace_back(new PassPhrasePage);
    made.emplace_back(new PassPrintPage);
    made.emplace_back(new EncryptModePage);
    return made;
  }();
  // Collected across all four pages, so a name repeated on a different page also fails.
  QStringList names;
  for (const auto& page : pages) {
    for (QWidget* control : page->findChildren<QWidget*>()) {
      const auto* button = qobject_cast<QAbstractButton*>(control);
      if (!button && !qobject_cast<QLineEdit*>(control) && !qobject_cast<QTextBrowser*>(control)) continue;
      // Parsed as (empty accessible name && button) ? button text : accessible name, so line edits
      // and text browsers must carry an accessible name of their own.
      const QString name = control->accessibleName().isEmpty() && button ? button->text() : control->accessibleName();
      QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
      QVERIFY2(!names.contains(name), qPrintable(name));
      names.append(name);
    }
  }
}

QTEST_MAIN(AssistantPagesTest)
#include "assistant_pages_test.moc"
