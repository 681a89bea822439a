/*
 * Keeps at most one Korean translator for Qt's own texts in the application. The translator is
 * owned here, since the application does not take ownership of it.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

namespace QtTranslations {

QString folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install()
{
    // The old translator goes first, so a failed install leaves none in place.
    remove();
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the texts of the widgets, dialogs and print support.
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"), folder()))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // Kept only after both steps succeeded; on an earlier return the local pointer frees it.
    installed() = std::move(translator);
    return true;
}

void remove()
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
}

}  // namespace QtTranslations
