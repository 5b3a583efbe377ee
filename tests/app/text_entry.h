// Entering text into whichever widget has the keyboard focus, in the three ways a person can: key
// by key, from the clipboard, or composed by an input method.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QString>
#include <QTest>

// One key at a time. Past ASCII, a key's code is its character in upper case, as the toolkit
// reports a key of another keyboard layout.
inline void typeText(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()), QString(c),
                          Qt::NoModifier);
  }
}

inline void pasteText(const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
}

// Shown while being composed, then committed.
inline void composeText(const QString& text) {
  QInputMethodEvent composing(text, {});
  QCoreApplication::sendEvent(QApplication::focusWidget(), &composing);
  QInputMethodEvent committed;
  committed.setCommitString(text);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &committed);
}
