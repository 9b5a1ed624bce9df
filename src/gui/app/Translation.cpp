/*
 * Loads the program's and Qt's translators at start-up and later answers text lookups through
 * them. Texts are translated at the moment they are fetched, so InstallTranslations has to run
 * before the first one is built.
 */
#include "gui/app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tamsel {

void InstallTranslations(QCoreApplication& application) {
    const QLocale locale;
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The application is the parent and frees the translator, installed or not. The first folder
    // that loads wins.
    auto* own = new QTranslator(&application);
    for (const QString& folder :
         {programFolder + QStringLiteral("/translations"),
          programFolder + QStringLiteral("/../share/tamsel/translations")}) {
        if (own->load(locale, QStringLiteral("tamsel"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(own);
            break;
        }
    }
    // A second object is needed because load() discards what a translator held before.
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

QString CoreText(const char* text) {
    return QCoreApplication::translate("Core", text);
}

QString Rendered(const UiText& text) {
    return QString::fromStdString(text.Render([](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    }));
}

} // namespace tamsel
