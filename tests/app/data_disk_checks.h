// Reading a data-disk image as the disk tools themselves see it: its partitions, the bytes of its
// boot sectors, and the volume the formatting leaves.
#pragma once

#include "check_tool.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>
#include <string>

// The image file's bytes from that offset.
inline QByteArray imageBytes(const std::string& path, qint64 offset, qint64 size) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return {};
  return file.read(size);
}

// What sfdisk itself reads from the image: one "start=..., size=..., type=..." line per partition.
inline QStringList partitionLines(const std::string& image) {
  const azro::platform::process::Outcome dump = azro::testing::RunCheckTool({"sfdisk", "--dump", image});
  QStringList lines;
  for (const QString& line : QString::fromStdString(dump.output).split(QLatin1Char('\n')))
    if (line.contains(QStringLiteral("start="))) lines.append(line.simplified());
  return lines;
}

// A number of such a line, -1 when it has none of that name.
inline int partitionField(const QString& line, const QString& name) {
  const qsizetype at = line.indexOf(name + QLatin1Char('='));
  return at < 0 ? -1 : line.mid(at + name.size() + 1).section(QLatin1Char(','), 0, 0).trimmed().toInt();
}

// Checks that the image holds what the formatting makes: one partition with a FAT32 file system
// labelled AZRO, the drive icon in its root. The caller looks at QTest::currentTestFailed().
inline void checkAzroVolume(const std::string& image) {
  const QStringList partitions = partitionLines(image);
  QCOMPARE(partitions.size(), 1);
  const qint64 start = qint64(partitionField(partitions.first(), QStringLiteral("start"))) * 512;
  const QByteArray bootSector = imageBytes(image, start, 512);
  QCOMPARE(bootSector.mid(82, 8), QByteArray("FAT32   "));
  QCOMPARE(bootSector.mid(71, 11), QByteArray("AZRO       "));
  const auto root = azro::testing::RunCheckTool({"mdir", "-b", "-i", image + "@@" + std::to_string(start), "::/"});
  QVERIFY2(QString::fromStdString(root.output).contains(QStringLiteral(".VolumeIcon.icns")), root.output.c_str());
}
