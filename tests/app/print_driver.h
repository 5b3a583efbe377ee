// Answering the print dialogs as a person would, printing to a PDF file instead of a printer,
// and reading a PDF back as text.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Once a modal dialog of that class is up, hands it to the answer (from inside its loop).
template <typename Dialog>
void whenModal(const std::function<void(Dialog*)>& answer) {
  auto deadline = std::make_shared<QDeadlineTimer>(10000);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer, deadline, poll] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      answer(dialog);
      *poll = nullptr;  // ends the cycle the lambda holds on itself
      return;
    }
    if (deadline->hasExpired()) {
      QTest::qFail("no dialog came up", __FILE__, __LINE__);
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

enum class PrintAnswer { ToFile, CancelPrint, CancelPageSetup };

// Answers the next print dialog and, after it, the page set-up dialog. ToFile picks printing to
// the PDF file at that path in the print dialog and accepts both.
inline void answerPrintDialogs(PrintAnswer answer, const QString& pdfPath) {
  whenModal<QPrintDialog>([answer, pdfPath](QPrintDialog* dialog) {
    if (answer == PrintAnswer::CancelPrint) {
      dialog->reject();
      return;
    }
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
      printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!fileName) {
      QTest::qFail("the print dialog has no file name field", __FILE__, __LINE__);
      dialog->reject();
      return;
    }
    fileName->setText(pdfPath);
    whenModal<QPageSetupDialog>([answer](QPageSetupDialog* setup) {
      if (answer == PrintAnswer::CancelPageSetup)
        setup->reject();
      else
        setup->accept();
    });
    dialog->accept();
  });
}

// The lines of text of a PDF file (pdftotext of poppler-utils), each with its runs of blanks made
// one and ligatures spelt out, empty lines left out; nothing when it cannot be read.
inline QStringList pdfLines(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) {
    QTest::qFail("pdftotext is missing (scripts/install-deps.sh installs poppler-utils)", __FILE__, __LINE__);
    return {};
  }
  QProcess process;
  process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  QStringList lines;
  const QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.simplified().isEmpty()) lines.append(line.simplified());
  }
  return lines;
}
