/*
 * Registers substitute families for Windows font names and sets the default application font. Qt
 * consults a substitute only when the requested family is not installed, trying them in list
 * order, so the fixed-width names get the coding font first.
 */
#include "ui/AppFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace AppFonts {

void install()
{
    const QString gothic = QStringLiteral("NanumGothic");
    const QString coding = QStringLiteral("NanumGothicCoding");
    QFont::insertSubstitutions(QStringLiteral("굴림"), {gothic, QStringLiteral("NanumBarunGothic")});
    QFont::insertSubstitutions(QStringLiteral("Gulim"), {gothic});
    QFont::insertSubstitutions(QStringLiteral("굴림체"), {coding, gothic});
    QFont::insertSubstitutions(QStringLiteral("GulimChe"), {coding, gothic});
    QFont::insertSubstitutions(QStringLiteral("돋움"), {gothic});
    QFont::insertSubstitutions(QStringLiteral("돋움체"), {coding, gothic});
    QFont::insertSubstitutions(QStringLiteral("바탕"), {QStringLiteral("NanumMyeongjo"), gothic});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {gothic});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {gothic});
    // Needs an existing QApplication: without one, or with a plain QCoreApplication, only the
    // substitutions are made.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QFont base(gothic);
        base.setPointSize(9);
        QApplication::setFont(base);
    }
}

}  // namespace AppFonts
