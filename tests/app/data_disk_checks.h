// Reading a data-disk image as the disk tools themselves see it: its partitions, and the bytes of
// its boot sectors.
#pragma once

#include "check_tool.h"

#include <QFile>
#include <QString>
#include <QStringList>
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
