// Renders the forms offscreen into PNG files, to look at them:
//   QT_QPA_PLATFORM=offscreen app_render_forms <folder>
#include "app/forms/form_conventions.h"
#include "app/forms/passauthentication.h"
#include "app/style.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

namespace {

bool save(QWidget &form, const QDir &folder, const QString &name, void (*shown)(QWidget &) = nullptr)
{
    form.show();
    QApplication::processEvents();
    if (shown) {
        shown(form);
        QApplication::processEvents();
    }
    const QString path = folder.filePath(name);
    if (!form.grab().save(path)) {
        std::fprintf(stderr, "app_render_forms: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), form.width(), form.height());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: app_render_forms <folder>\n", stderr);
        return 2;
    }
    QApplication::setStyle(new qmacazrostyle);
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    PassAuthentication empty(nullptr, QString(), false, topLevelDialogFlags);
    bool ok = save(empty, folder, QStringLiteral("passauth.png"));

    PassAuthentication typing(nullptr, QString(), false, topLevelDialogFlags);
    for (QLineEdit *field : { typing.PassLineEdit00, typing.PassLineEdit01, typing.PassLineEdit02 }) {
        field->blockSignals(true);
        field->setText(field == typing.PassLineEdit02 ? QStringLiteral("abc") : QStringLiteral("abcdefgh"));
    }
    typing.PassLineEdit02->setFocus();
    // As typed: the cursor after the third character, nothing selected.
    ok = save(typing, folder, QStringLiteral("passauth-typing.png"),
              [](QWidget &form) { static_cast<PassAuthentication &>(form).PassLineEdit02->end(false); })
            && ok;

    PassAuthentication refused(nullptr, QString(), false, topLevelDialogFlags);
    refused.authenticationTextLabel->setText(
            QCoreApplication::translate("PassAuthentication", "You entered a wrong pass phrase. Please try again."));
    ok = save(refused, folder, QStringLiteral("passauth-refused.png")) && ok;
    return ok ? 0 : 1;
}
