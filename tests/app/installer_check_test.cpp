// The check before an installer runs as root: the script's real path and every folder above it
// must be root's alone. Real files and links in a temporary folder, with the owners and modes that
// only root could give put in force (RootOwnedFiles); then real files as they are.
#include "app/installer_check.h"
#include "root_owned_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QString scriptPath = QStringLiteral("pkg/install-component");

bool writeScript(const QString& path) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0 &&
         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

bool link(const QString& target, const QString& at) {
  return QDir().mkpath(QFileInfo(at).path()) &&
         ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

// The folder's files in one of the layouts the cases name; the script is asked for at pkg/install-component.
bool makeLayout(const QDir& root, const QString& layout) {
  if (layout == QLatin1String("script")) return writeScript(root.filePath(scriptPath));
  if (layout == QLatin1String("folder")) return root.mkpath(scriptPath);
  if (layout == QLatin1String("none")) return root.mkpath(QStringLiteral("pkg"));
  if (layout == QLatin1String("linked folder"))
    return writeScript(root.filePath(QStringLiteral("real/pkg/install-component"))) &&
           link(QStringLiteral("real/pkg"), root.filePath(QStringLiteral("pkg")));
  if (layout == QLatin1String("linked script"))
    return writeScript(root.filePath(QStringLiteral("user/install-component"))) &&
           link(QStringLiteral("../user/install-component"), root.filePath(scriptPath));
  if (layout == QLatin1String("dangling link")) return link(QStringLiteral("gone"), root.filePath(scriptPath));
  return false;
}

// A path of the cases: relative to the folder, "." the folder itself, "/" the top of the file system.
QString inFolder(const QDir& root, const QString& path) {
  if (path.isEmpty() || path == QLatin1String("/")) return path;
  return path == QLatin1String(".") ? root.path() : root.filePath(path);
}

}  // namespace

class InstallerCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void rootsAloneOrRefused_data();
  void rootsAloneOrRefused();
  void scriptInAFolderOpenToAllIsRefused();
  void systemProgramIsRootsAlone();
};

void InstallerCheckTest::rootsAloneOrRefused_data() {
  QTest::addColumn<QString>("layout");
  QTest::addColumn<QString>("changed");  // the path given another owner and mode; empty: none
  QTest::addColumn<uint>("owner");
  QTest::addColumn<uint>("permissions");
  QTest::addColumn<int>("verdict");
  QTest::addColumn<QString>("script");    // the real path found; empty: none
  QTest::addColumn<QString>("offender");  // empty: none
  const QString real = QStringLiteral("real/pkg/install-component");
  const QString users = QStringLiteral("user/install-component");
  const uint user = 1000;

  QTest::newRow("root's alone") << "script" << QString() << 0u << 0u << int(InstallerCheck::Accepted) << scriptPath
                                << QString();
  QTest::newRow("script of a user") << "script" << scriptPath << user << 0755u << int(InstallerCheck::NotOwnedByRoot)
                                    << scriptPath << scriptPath;
  QTest::newRow("script writable by its group")
      << "script" << scriptPath << 0u << 0775u << int(InstallerCheck::WritableByOthers) << scriptPath << scriptPath;
  QTest::newRow("script writable by all")
      << "script" << scriptPath << 0u << 0757u << int(InstallerCheck::WritableByOthers) << scriptPath << scriptPath;
  QTest::newRow("read-only script") << "script" << scriptPath << 0u << 0555u << int(InstallerCheck::Accepted)
                                    << scriptPath << QString();
  QTest::newRow("package folder of a user")
      << "script"
      << "pkg" << user << 0755u << int(InstallerCheck::NotOwnedByRoot) << scriptPath << "pkg";
  QTest::newRow("folder above writable by its group")
      << "script"
      << "." << 0u << 0775u << int(InstallerCheck::WritableByOthers) << scriptPath << ".";
  QTest::newRow("folder above shared, with the sticky bit")
      << "script"
      << "." << 0u << 01777u << int(InstallerCheck::WritableByOthers) << scriptPath << ".";
  QTest::newRow("top folder writable by all")
      << "script"
      << "/" << 0u << 0777u << int(InstallerCheck::WritableByOthers) << scriptPath << "/";
  QTest::newRow("script is a folder") << "folder" << QString() << 0u << 0u << int(InstallerCheck::WrongKind)
                                      << scriptPath << scriptPath;
  QTest::newRow("no script") << "none" << QString() << 0u << 0u << int(InstallerCheck::Missing) << QString()
                             << scriptPath;
  QTest::newRow("link to nothing") << "dangling link" << QString() << 0u << 0u << int(InstallerCheck::Missing)
                                   << QString() << scriptPath;
  // The file that runs is the one checked: the link's target and the folders above it.
  QTest::newRow("folder reached through a link")
      << "linked folder" << QString() << 0u << 0u << int(InstallerCheck::Accepted) << real << QString();
  QTest::newRow("link into a user's folder")
      << "linked folder"
      << "real" << user << 0700u << int(InstallerCheck::NotOwnedByRoot) << real << "real";
  QTest::newRow("link to a user's script")
      << "linked script" << users << user << 0755u << int(InstallerCheck::NotOwnedByRoot) << users << users;
}

void InstallerCheckTest::rootsAloneOrRefused() {
  QFETCH(QString, layout);
  QFETCH(QString, changed);
  QFETCH(uint, owner);
  QFETCH(uint, permissions);
  QFETCH(int, verdict);
  QFETCH(QString, script);
  QFETCH(QString, offender);

  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // Its real path: the check resolves every link, those above the folder too.
  const QDir root(QFileInfo(folder.path()).canonicalFilePath());
  QVERIFY(makeLayout(root, layout));
  QHash<QString, RootOwnedFiles::Change> changes;
  if (!changed.isEmpty()) changes.insert(inFolder(root, changed), {owner, permissions});
  const RootOwnedFiles files(changes);

  const InstallerCheck check = checkInstaller(root.filePath(scriptPath));
  QCOMPARE(int(check.verdict), verdict);
  QCOMPARE(check.script, inFolder(root, script));
  QCOMPARE(check.offender, inFolder(root, offender));
}

void InstallerCheckTest::scriptInAFolderOpenToAllIsRefused() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = QFileInfo(folder.path()).canonicalFilePath();
  QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                          QFile::ExeOther));
  const QString script = path + QStringLiteral("/install-component");
  QVERIFY(writeScript(script));

  const InstallerCheck check = checkInstaller(script);
  // Root's script is refused for the folder; anyone else's for the script itself.
  const bool root = ::geteuid() == 0;
  QCOMPARE(int(check.verdict), int(root ? InstallerCheck::WritableByOthers : InstallerCheck::NotOwnedByRoot));
  QCOMPARE(check.offender, root ? path : script);
}

void InstallerCheckTest::systemProgramIsRootsAlone() {
  const InstallerCheck check = checkInstaller(QStringLiteral("/bin/sh"));
  QCOMPARE(int(check.verdict), int(InstallerCheck::Accepted));
  QCOMPARE(check.script, QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath());
  QCOMPARE(check.offender, QString());
}

QTEST_GUILESS_MAIN(InstallerCheckTest)
#include "installer_check_test.moc"
