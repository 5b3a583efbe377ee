// The check of the drive's system component: versions read from real information files (XML and
// binary), versions ordered as versions, the installed component against the package, the
// prompt that starts the installer with an argument list, and the refusal of an installer that
// anyone but root could change. Also the drive icon the build made.
#include "alert_reading.h"
#include "app/alert.h"
#include "app/driver_check.h"
#include "app/resource_paths.h"
#include "root_owned_files.h"
#include "scripted_platform.h"

#include "platform/process.h"
#include "temp_directory.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An XML information file with those keys (a null value leaves the key out).
QByteArray xmlInfo(const QString& version, const QString& shortVersion) {
  // CFBundleName is always written. Each version key is added only for a non-null string, so an
  // empty but non-null string still writes an empty <string></string>.
  QByteArray text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>CFBundleName</key>\n\t<string>VelmoScsiType00</string>\n";
  if (!version.isNull()) text += "\t<key>CFBundleVersion</key>\n\t<string>" + version.toUtf8() + "</string>\n";
  if (!shortVersion.isNull())
    text += "\t<key>CFBundleShortVersionString</key>\n\t<string>" + shortVersion.toUtf8() + "</string>\n";
  return text + "</dict>\n</plist>\n";
}

// The same dictionary as a binary property list, laid out by hand: header, objects, offsets, trailer.
QByteArray binaryInfo(const QByteArray& key, const QByteArray& value) {
  // "bplist00" is the binary property-list header. The objects start at offset 8.
  QByteArray data = "bplist00";
  QList<int> offsets;
  // Object 0 is the dictionary, the top object named in the trailer.
  offsets << data.size();
  // 0xD1 is a dictionary marker whose low nibble gives one entry.
  data += char(0xD1);  // dictionary of one entry: key object 1, value object 2
  data += char(1);
  data += char(2);
  // The key becomes object 1 and the value object 2, matching the references written just above.
  for (const QByteArray& text : {key, value}) {
    offsets << data.size();
    // An ASCII string: its length in the marker below 15, else in an integer object after it.
    if (text.size() < 15) {
      data += char(0x50 | text.size());
    } else {
      data += char(0x5F);
      data += char(0x10);
      // The length is written as one byte, so texts must stay under 256 bytes.
      data += char(text.size());
    }
    data += text;
  }
  const int offsetTable = data.size();
  // Offsets are one byte each, so the whole body must stay below 256 bytes. With the "binary" row
  // the offsets are 8, 11 and 29, and the table starts at 35.
  for (int offset : offsets) data += char(offset);
  // The trailer fields are big-endian: two one-byte sizes at bytes 6 and 7, then three 8-byte
  // counts. Setting only the last byte of each count is enough for values under 256.
  QByteArray trailer(32, '\0');
  trailer[6] = 1;                      // offset size
  trailer[7] = 1;                      // object reference size
  trailer[15] = char(offsets.size());  // objects
  trailer[23] = 0;                     // top object
  trailer[31] = char(offsetTable);
  return data + trailer;
}

// Writes folder/Contents/Info.plist, creating the folders first. It returns true only if every
// byte was written.
bool writeBundle(const QString& folder, const QByteArray& info) {
  if (!QDir().mkpath(folder + QStringLiteral("/Contents"))) return false;
  QFile file(folder + QStringLiteral("/Contents/Info.plist"));
  return file.open(QIODevice::WriteOnly) && file.write(info) == info.size();
}

// An install script in the package folder that notes the arguments it got, one per line, in the marker.
bool writeNotingScript(const QString& package, const QString& marker) {
  // The script has no interpreter line and is run through the installer list, which in these tests
  // is "sh". printf writes $0 and then each argument on its own line.
  QFile script(package + QStringLiteral("/install-component"));
  return QDir().mkpath(package) && script.open(QIODevice::WriteOnly) &&
         script.write("printf '%s\\n' \"$0\" \"$@\" > \"" + marker.toUtf8() + "\"\n") > 0;
}

// The debug message that every failed install is expected to log.
const QString installationFailed = QStringLiteral("Velmo SCSI Driver installation failed");

}  // namespace

class DriverCheckTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test. Every test starts with paths inside a fresh temporary folder, so no
  // test touches real system paths.
  void init() {
    QVERIFY(!folder.Path().empty());
    root = QString::fromStdString(folder.Path());
    // The package name holds a blank, $(x) and single quotes. A path that reaches a shell unquoted
    // would split or expand, and the prompt test would see more than one argument.
    setDriverComponentPaths(DriverComponentPaths{root + QStringLiteral("/installed.bundle"),
                                                 root + QStringLiteral("/Velmo Component $(x) 'q'.pkg"),
                                                 {QStringLiteral("sh")}});
  }
  // Resetting to nullopt lets later tests, and theBuiltPackageCarriesAVersion, get the default
  // paths instead of these.
  void cleanup() { setDriverComponentPaths(std::nullopt); }

  void versionsOfInformationFiles_data();
  void versionsOfInformationFiles();
  void versionsCompareAsVersions_data();
  void versionsCompareAsVersions();
  void installedAgainstPackage_data();
  void installedAgainstPackage();
  void theBuiltPackageCarriesAVersion();
  void promptStartsTheInstallerOnlyOnInstall_data();
  void promptStartsTheInstallerOnlyOnInstall();
  void installerOthersCouldChangeIsNotRun_data();
  void installerOthersCouldChangeIsNotRun();
  void driveIconIsARealIcnsFile();

 private:
  azro::testing::TempDirectory folder;
  QString root;
};

void DriverCheckTest::versionsOfInformationFiles_data() {
  // An empty info writes no bundle at all, so readBundleVersion sees a missing file.
  QTest::addColumn<QByteArray>("info");  // empty: no file at all
  QTest::addColumn<QString>("version");
  // CFBundleVersion wins over CFBundleShortVersionString when both are present; the short version
  // is used only when the bundle version is missing.
  QTest::newRow("bundle version") << xmlInfo(QStringLiteral("2.4.1"), QStringLiteral("2.4")) << QStringLiteral("2.4.1");
  QTest::newRow("short version only") << xmlInfo(QString(), QStringLiteral("2.4")) << QStringLiteral("2.4");
  QTest::newRow("no version") << xmlInfo(QString(), QString()) << QString();
  QTest::newRow("binary") << binaryInfo("CFBundleVersion", "3.0b2") << QStringLiteral("3.0b2");
  QTest::newRow("not a property list") << QByteArray("CFBundleVersion=1.0\n") << QString();
  QTest::newRow("no file") << QByteArray() << QString();
}

void DriverCheckTest::versionsOfInformationFiles() {
  QFETCH(QByteArray, info);
  QFETCH(QString, version);
  const QString bundle = root + QStringLiteral("/case.bundle");
  // Every row uses the same bundle path, so the previous row's file is removed first.
  QDir(bundle).removeRecursively();
  if (!info.isEmpty()) QVERIFY(writeBundle(bundle, info));
  QCOMPARE(readBundleVersion(bundle), version);
  // QString equality treats null and empty as equal, so this line is the one that makes "no
  // version" come back null rather than empty.
  QCOMPARE(readBundleVersion(bundle).isNull(), version.isNull());
}

void DriverCheckTest::versionsCompareAsVersions_data() {
  QTest::addColumn<QString>("left");
  QTest::addColumn<QString>("right");
  QTest::addColumn<int>("order");
  // The parts compare as numbers: 10 is after 9, although the text "1.10" sorts before "1.9".
  QTest::newRow("1.10 after 1.9") << "1.10"
                                  << "1.9" << 1;
  QTest::newRow("equal") << "2.0.3"
                         << "2.0.3" << 0;
  QTest::newRow("leading zeros") << "1.02"
                                 << "1.2" << 0;
  QTest::newRow("missing part is 0") << "1.2"
                                     << "1.2.0" << 0;
  QTest::newRow("longer is later") << "1.2"
                                   << "1.2.1" << -1;
  // The letters rows require that letters compare without regard to case, and that a comes before
  // b.
  QTest::newRow("letters without case") << "1.0B"
                                        << "1.0b" << 0;
  QTest::newRow("letters in order") << "1.0a"
                                    << "1.0b" << -1;
  // 123456789012345678901 has 21 digits, more than a 64-bit integer holds. The compare must still
  // rank it above the 20-digit part on the right.
  QTest::newRow("long numbers") << "1.123456789012345678901"
                                << "1.99999999999999999999" << 1;
}

void DriverCheckTest::versionsCompareAsVersions() {
  QFETCH(QString, left);
  QFETCH(QString, right);
  QFETCH(int, order);
  QCOMPARE(compareVersions(left, right), order);
  // Swapping the arguments must negate the result, so compareVersions has to return exactly -1, 0
  // or 1 for these rows.
  QCOMPARE(compareVersions(right, left), -order);
}

void DriverCheckTest::installedAgainstPackage_data() {
  // A null installed version means no bundle is written. An empty one writes a bundle without a
  // version key.
  QTest::addColumn<QString>("installed");  // null: not installed
  QTest::addColumn<QString>("package");    // null: no version in the package
  QTest::addColumn<bool>("outdated");
  QTest::addColumn<bool>("needsInstalling");
  QTest::newRow("missing") << QString() << "1.0" << true << true;
  QTest::newRow("older") << "1.9"
                         << "1.10" << true << true;
  QTest::newRow("equal") << "1.10"
                         << "1.10" << false << false;
  QTest::newRow("newer") << "1.10"
                         << "1.9" << false << false;
  QTest::newRow("installed without version") << ""
                                             << "1.0" << true << true;
  // A package without a version never makes the installed component outdated.
  QTest::newRow("package without version") << "1.0"
                                           << "" << false << false;
}

void DriverCheckTest::installedAgainstPackage() {
  QFETCH(QString, installed);
  QFETCH(QString, package);
  QFETCH(bool, outdated);
  QFETCH(bool, needsInstalling);
  const DriverComponentPaths paths = driverComponentPaths();
  QDir(paths.installed).removeRecursively();
  QDir(paths.package).removeRecursively();
  // The empty strings in the table stand for a missing key. They become null here, so xmlInfo
  // leaves the key out rather than writing it empty.
  const auto versionOrNone = [](const QString& version) { return version.isEmpty() ? QString() : version; };
  if (!installed.isNull()) QVERIFY(writeBundle(paths.installed, xmlInfo(versionOrNone(installed), QString())));
  QVERIFY(writeBundle(paths.package, xmlInfo(versionOrNone(package), QString())));
  // With nothing installed, isDriverOutdated must be true whatever the outdated column says.
  QCOMPARE(isDriverOutdated(), installed.isNull() ? true : outdated);
  QCOMPARE(driverNeedsInstalling(), needsInstalling);
}

// Checks the package the build placed in AZRO_RESOURCES_DIR. Clearing the override first makes
// driverComponentPaths derive every path from the resources directory.
void DriverCheckTest::theBuiltPackageCarriesAVersion() {
  setDriverComponentPaths(std::nullopt);
  setResourcesDirectory(QStringLiteral(AZRO_RESOURCES_DIR));
  const DriverComponentPaths paths = driverComponentPaths();
  QCOMPARE(paths.package, QStringLiteral(AZRO_RESOURCES_DIR "/Velmo Component.pkg"));
  QCOMPARE(readBundleVersion(paths.package), QStringLiteral(AZRO_COMPONENT_VERSION));
  QVERIFY(QFileInfo(paths.package + QStringLiteral("/install-component")).isExecutable());
  QVERIFY(QFileInfo::exists(paths.package + QStringLiteral("/Contents/Resources/70-velmo-azro.rules")));
  // Without the override, the installer is pkexec rather than the "sh" used by the other tests.
  QCOMPARE(paths.installer, QStringList{QStringLiteral("pkexec")});
  // Clearing the resources directory again keeps this test's setting from reaching the tests after
  // it.
  setResourcesDirectory(QString());
}

void DriverCheckTest::promptStartsTheInstallerOnlyOnInstall_data() {
  // The pressed number is the 1-based button position: 1 is Install (buttonTexts[0]) and 2 is
  // Cancel, which matches cancelPosition 2.
  QTest::addColumn<int>("pressed");
  QTest::addColumn<QString>("package");  // "folder", "link" to the folder, "no script" in the folder
  QTest::addColumn<bool>("installerRuns");
  QTest::newRow("Install") << 1 << "folder" << true;
  QTest::newRow("Install, the package through a link") << 1 << "link" << true;
  QTest::newRow("Install, no script") << 1 << "no script" << false;
  QTest::newRow("Cancel") << 2 << "folder" << false;
}

void DriverCheckTest::promptStartsTheInstallerOnlyOnInstall() {
  QFETCH(int, pressed);
  QFETCH(QString, package);
  QFETCH(bool, installerRuns);
  DriverComponentPaths paths = driverComponentPaths();
  const QString folder = paths.package;
  QVERIFY(QDir().mkpath(folder));
  // In the link row the configured package path is a symlink to the real folder, and the script
  // still has to be found and run.
  if (package == QLatin1String("link")) {
    paths.package = root + QStringLiteral("/linked.pkg");
    QVERIFY(QFile::link(folder, paths.package));
    setDriverComponentPaths(paths);
  }
  const QString marker = root + QStringLiteral("/installer ran");
  // The marker and the script are removed first, so a file left by an earlier row cannot make this
  // row pass.
  QFile::remove(marker);
  QFile::remove(folder + QStringLiteral("/install-component"));
  if (package != QLatin1String("no script"))
    QVERIFY(writeNotingScript(folder, marker));
  else
    QTest::ignoreMessage(QtDebugMsg, qPrintable(installationFailed));
  // As installed by root: the installer is root's alone.
  const RootOwnedFiles rootOwned;

  // The scripted platform answers alerts with the presses in answers, in order, and records each
  // alert it was shown.
  ScriptedPlatform platform;
  platform.answers = {pressed};
  namespace process = azro::platform::process;
  std::vector<process::Program> run;
  // The runner hook records each program the prompt starts and still runs it for real, so the
  // script can write its marker. Passing an empty function afterwards removes the hook.
  process::InstallRunner([&run](const process::Program& program) {
    run.push_back(program);
    return process::RunForReal(program);
  });
  runDriverPrompt();
  process::InstallRunner({});
  // Only the prompt appears, even in the no-script row: that failure is only logged.
  QCOMPARE(platform.alerts.size(), 1);
  const AlertSpec& alert = platform.alerts.first();
  QCOMPARE(alert.icon, AlertWarning);
  // The alert helper ends both texts with a blank.
  QCOMPARE(alert.text, QStringLiteral("This is the first time you connect a AZRO drive to this computer. "));
  QCOMPARE(alert.informativeText,
           QStringLiteral("The use of the AZRO drive requires the installation of new system components.\n"
                          "Please click on the 'Install' button to authorize installation of these components. "));
  QCOMPARE(alert.buttonTexts[0], QStringLiteral("Install"));
  QCOMPARE(alert.buttonTexts[1], standardButtonText(AlertCancel));
  QCOMPARE(alert.buttonTexts[2], QString());
  QCOMPARE(alert.cancelPosition, 2);

  // The marker exists only if the script actually ran.
  QCOMPARE(QFileInfo::exists(marker), installerRuns);
  if (installerRuns) {
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // The script's real path, with its blanks, quotes and $(x), came as one argument and nothing else.
    QCOMPARE(QString::fromUtf8(ran.readAll()),
             QFileInfo(folder).canonicalFilePath() + QStringLiteral("/install-component\n"));
    // A person types an administrator's password, maybe on our terminal: minutes, in our process group.
    QCOMPARE(run.size(), std::size_t(1));
    // The program must allow at least five minutes and must not be moved into its own process
    // group.
    QVERIFY(run.front().timeLimit >= std::chrono::minutes(5));
    QVERIFY(!run.front().ownProcessGroup);
  }
}

void DriverCheckTest::installerOthersCouldChangeIsNotRun_data() {
  // The changed entry is relative to the package: "." is the package folder itself, and
  // install-component is the script.
  QTest::addColumn<QString>("changed");  // in the package: "." itself or a file; empty: the real files as they are
  QTest::addColumn<uint>("owner");
  QTest::addColumn<uint>("permissions");
  QTest::addColumn<QString>("openFolder");  // its name
  // A script owned by uid 1000 with mode 0755, while the check wants root alone.
  QTest::newRow("script of a user") << "install-component" << 1000u << 0755u << "open";
  QTest::newRow("package writable by its group") << "." << 0u << 0775u << "open";
  // With nothing changed, the real owner of the files and the world-writable folder above them
  // have to cause the refusal.
  QTest::newRow("real files in a folder open to all") << QString() << 0u << 0u << "open";
  // This folder name is HTML. The alert must show it as plain text, which is checked through
  // readAloud further down.
  QTest::newRow("a folder named in markup") << QString() << 0u << 0u << "<b>open</b><br><img src=\"x.png\">";
}

void DriverCheckTest::installerOthersCouldChangeIsNotRun() {
  QFETCH(QString, changed);
  QFETCH(uint, owner);
  QFETCH(uint, permissions);
  QFETCH(QString, openFolder);
  // The package in a folder open to all, as a shared temporary folder is.
  const QString open = root + QLatin1Char('/') + openFolder;
  // chmod sets 0777 explicitly, because mkpath's permissions are reduced by the umask.
  QVERIFY(QDir().mkpath(open) && ::chmod(QFile::encodeName(open).constData(), 0777) == 0);
  DriverComponentPaths paths = driverComponentPaths();
  paths.package = open + QStringLiteral("/Velmo Component.pkg");
  setDriverComponentPaths(paths);
  const QString marker = root + QStringLiteral("/installer ran");
  QFile::remove(marker);
  QVERIFY(writeNotingScript(paths.package, marker));
  // The canonical package path is what the logged message and the alert name, not the configured
  // one.
  const QString package = QFileInfo(paths.package).canonicalFilePath();
  const QString script = package + QStringLiteral("/install-component");

  QString offender;
  std::optional<RootOwnedFiles> files;
  if (changed.isEmpty()) {
    // Refused whoever runs the test: root for the open folder, anyone else for his own script.
    offender = ::geteuid() == 0 ? QFileInfo(open).canonicalFilePath() : script;
  } else {
    // cleanPath turns "package/." into the package folder itself.
    offender = QDir::cleanPath(QDir(package).filePath(changed));
    // files holds a single change, keyed by the offender's path, until the test ends.
    files.emplace(QHash<QString, RootOwnedFiles::Change>{{offender, {owner, permissions}}});
  }

  ScriptedPlatform platform;
  // The second answer dismisses the error alert that follows the refused install.
  platform.answers = {1, 1};  // Install, then OK
  // The paths are escaped because they contain $, (, ), quotes and dots, which are
  // regular-expression syntax.
  QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Not running %1 as root because of %2$")
                                                          .arg(QRegularExpression::escape(script),
                                                               QRegularExpression::escape(offender))));
  QTest::ignoreMessage(QtDebugMsg, qPrintable(installationFailed));
  runDriverPrompt();
  QVERIFY(!QFileInfo::exists(marker));
  QCOMPARE(platform.alerts.size(), 2);
  const AlertSpec& alert = platform.alerts[1];
  QCOMPARE(alert.title, QStringLiteral("Velmo AZRO drive"));
  QCOMPARE(alert.icon, AlertCritical);
  QCOMPARE(alert.text, QStringLiteral("The system components cannot be installed from this copy of the application. "));
  QCOMPARE(alert.informativeText,
           QStringLiteral("The installer and every folder above it must belong to the administrator and be writable "
                          "by no one else, unlike:\n%1\n\nPlease install the application first, then launch the "
                          "installed copy. ")
               .arg(offender));
  // The path reads as it is, whatever its folders are called.
  QCOMPARE(readAloud(alert).informativeText, alert.informativeText);
  // The error alert has one button, OK: it is at position 1 as default, and cancelPosition 0 means
  // it has no cancel button.
  QCOMPARE(alert.buttonTexts, (std::array<QString, 3>{standardButtonText(AlertOk), QString(), QString()}));
  QCOMPARE(alert.defaultPosition, 1);
  QCOMPARE(alert.cancelPosition, 0);
}

void DriverCheckTest::driveIconIsARealIcnsFile() {
  QFile file(QStringLiteral(AZRO_RESOURCES_DIR "/DriveIcon.icns"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The ICNS layout: "icns", the file's length, then elements of a type and their own length.
  QCOMPARE(bytes.left(4), QByteArray("icns"));
  // Bytes 4 to 7 hold the whole file's length as a big-endian 32-bit number, header included.
  QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 4), quint32(bytes.size()));
  QStringList types;
  qsizetype at = 8;
  // Each element is a 4-byte type and a 4-byte big-endian length that counts its own 8-byte
  // header. For example, an element at 8 with length 1000 puts the next one at 1008.
  while (at + 8 <= bytes.size()) {
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at + 4);
    // A length below 8 would stop the loop from advancing. A length past the end would read
    // outside the file.
    QVERIFY(length >= 8 && at + length <= bytes.size());
    types << QString::fromLatin1(bytes.mid(at, 4));
    if (types.last() == QStringLiteral("ic09"))  // 512 x 512, a PNG stream
      QCOMPARE(bytes.mid(at + 8, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    at += length;
  }
  // The elements must end exactly at the file's end, with no trailing bytes.
  QCOMPARE(at, bytes.size());
  QVERIFY2(types.contains(QStringLiteral("ic09")), qPrintable(types.join(QLatin1Char(' '))));

  QImageReader reader(file.fileName());
  const QImage icon = reader.read();
  QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
  QCOMPARE(icon.size(), QSize(512, 512));
  QVERIFY(icon.hasAlphaChannel());
  // The icon must be transparent near its corner and opaque at its centre.
  QCOMPARE(qAlpha(icon.pixel(2, 2)), 0);  // the corners are clear
  QVERIFY(qAlpha(icon.pixel(256, 256)) == 255);
}

QTEST_MAIN(DriverCheckTest)
#include "driver_check_test.moc"
