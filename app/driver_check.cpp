/*
 * Decides at start-up whether the drive's system component must be installed and offers to install
 * it. The installed and packaged folders each hold an Info.plist whose version is read and
 * compared part by part; a missing installed folder or an older version means installing. The
 * prompt's "Install" answer checks the package's script and, when accepted, runs it through the
 * installer command and waits for it. Tests can replace all three paths before any of these calls.
 */
#include "app/driver_check.h"

#include "app/alert.h"
#include "app/installer_check.h"
#include "app/resource_paths.h"

#include "platform/process.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <plist/plist++.h>
#include <string>
#include <vector>

namespace {

// An information file is a few hundred bytes; anything much larger is not one.
constexpr qint64 maxInfoFileSize = 1 << 20;

const QString installScriptName = QStringLiteral("install-component");

// Empty until setDriverComponentPaths gives other paths; driverComponentPaths then returns these
// instead of the defaults.
std::optional<DriverComponentPaths> chosenPaths;

std::unique_ptr<PList::Structure> parsePropertyList(const QByteArray& bytes) {
  // A file starting with the binary property-list header is parsed as binary; anything else goes
  // to the XML parser.
  if (bytes.startsWith("bplist00"))
    return std::unique_ptr<PList::Structure>(PList::Structure::FromBin(std::vector<char>(bytes.begin(), bytes.end())));
  return std::unique_ptr<PList::Structure>(PList::Structure::FromXml(bytes.toStdString()));
}

bool isNumber(const QString& part) {
  // An empty part is not a number, so in "1..2" the middle part is compared as text.
  if (part.isEmpty()) return false;
  for (QChar c : part)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Leading zeros are dropped but one digit is kept, so "007" equals "7"; a longer digit string is
// then larger, and equal lengths compare as text, which for digits is numeric order: "10" against
// "9" gives 1.
int compareNumbers(QString left, QString right) {
  while (left.size() > 1 && left.front() == QLatin1Char('0')) left.remove(0, 1);
  while (right.size() > 1 && right.front() == QLatin1Char('0')) right.remove(0, 1);
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return left.compare(right);
}

// The script runs as root: one that the user, or anyone but root, could rewrite is not run.
void refuseInstaller(const InstallerCheck& check) {
  qDebug().noquote() << QStringLiteral("Not running %1 as root because of %2").arg(check.script, check.offender);
  showAlert(QStringLiteral("Velmo AZRO drive"),
            QObject::tr("The system components cannot be installed from this copy of the application."),
            QObject::tr("The installer and every folder above it must belong to the administrator and be "
                        "writable by no one else, unlike:\n%1\n\nPlease install the application first, then launch "
                        "the installed copy.")
                .arg(check.offender),
            AlertCritical, AlertOk);
}

bool startInstaller(const DriverComponentPaths& paths) {
  const InstallerCheck check = checkInstaller(paths.package + QLatin1Char('/') + installScriptName);
  // A missing script returns false without an alert; any other refusal explains itself in one.
  if (check.verdict == InstallerCheck::Missing) return false;
  if (check.verdict != InstallerCheck::Accepted) {
    refuseInstaller(check);
    return false;
  }
  // Ten minutes: pkexec waits for a person to type an administrator's password, on our terminal when
  // no desktop agent asks for it, so it stays in our process group.
  azro::platform::process::Program installer({}, std::chrono::minutes(10));
  installer.ownProcessGroup = false;
  for (const QString& argument : paths.installer)
    installer.arguments.push_back(QFile::encodeName(argument).toStdString());
  installer.arguments.push_back(QFile::encodeName(check.script).toStdString());
  const auto outcome = azro::platform::process::Run(installer);
  // The installer's output is traced only when it fails.
  if (!outcome.Succeeded()) qDebug().noquote() << QString::fromLocal8Bit(outcome.output.c_str());
  return outcome.Succeeded();
}

}  // namespace

DriverComponentPaths driverComponentPaths() {
  if (chosenPaths) return *chosenPaths;
  return {QStringLiteral(AZRO_COMPONENT_INSTALL_DIR),
          resourcesDirectory() + QStringLiteral("Velmo Component.pkg"),
          {QStringLiteral("pkexec")}};
}

void setDriverComponentPaths(std::optional<DriverComponentPaths> paths) { chosenPaths = std::move(paths); }

QString readBundleVersion(const QString& bundlePath) {
  if (bundlePath.isEmpty()) return {};
  QFile file(bundlePath + QStringLiteral("/Contents/Info.plist"));
  // An unreadable file, or one over 1 MiB, gives a null text without being parsed.
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxInfoFileSize) return {};
  const std::unique_ptr<PList::Structure> root = parsePropertyList(file.readAll());
  const auto* information = dynamic_cast<const PList::Dictionary*>(root.get());
  if (!information) return {};
  // CFBundleVersion is tried first; a key that is present but not a string falls through to the
  // next key.
  for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString"}) {
    const auto found = information->Find(key);
    if (found == information->End()) continue;
    if (const auto* text = dynamic_cast<const PList::String*>(found->second))
      return QString::fromStdString(text->GetValue());
  }
  return {};
}

int compareVersions(const QString& left, const QString& right) {
  const QStringList leftParts = left.split(QLatin1Char('.'));
  const QStringList rightParts = right.split(QLatin1Char('.'));
  // The longer list sets the count and missing parts read as "0", so "1.2" equals "1.2.0".
  const qsizetype parts = std::max(leftParts.size(), rightParts.size());
  for (qsizetype i = 0; i < parts; ++i) {
    const QString l = i < leftParts.size() ? leftParts[i] : QStringLiteral("0");
    const QString r = i < rightParts.size() ? rightParts[i] : QStringLiteral("0");
    // Example: "1.10" against "1.9" compares 10 with 9 as numbers and gives 1; "1.2a" against
    // "1.10" compares "2a" with "10" as text, and '2' after '1' gives 1.
    const int order = isNumber(l) && isNumber(r) ? compareNumbers(l, r) : QString::compare(l, r, Qt::CaseInsensitive);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return 0;
}

bool isDriverOutdated() {
  const DriverComponentPaths paths = driverComponentPaths();
  const QString packageVersion = readBundleVersion(paths.package);
  // Without a package version there is nothing to compare, so the component counts as current.
  if (packageVersion.isEmpty()) return false;
  const QString installedVersion = readBundleVersion(paths.installed);
  return installedVersion.isEmpty() || compareVersions(installedVersion, packageVersion) < 0;
}

// A missing installed folder needs installing without any version being read.
bool driverNeedsInstalling() { return !QFileInfo::exists(driverComponentPaths().installed) || isDriverOutdated(); }

void runDriverPrompt() {
  const int answer =
      showAlert(QStringLiteral("Velmo AZRO drive"),
                QObject::tr("This is the first time you connect a AZRO drive to this computer."),
                QObject::tr("The use of the AZRO drive requires the installation of new system components.\n"
                            "Please click on the 'Install' button to authorize installation of these components."),
                AlertWarning, AlertOk | AlertDefault, AlertCancel | AlertEscape, AlertNoButton, QObject::tr("Install"));
  // Cancel or Escape returns without installing.
  if (answer != AlertOk) return;
  // A failed installation is only traced; the prompt returns either way.
  if (!startInstaller(driverComponentPaths())) qDebug("Velmo SCSI Driver installation failed");
}
