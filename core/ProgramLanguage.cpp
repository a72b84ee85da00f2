/*
 * Sets the zh_TW default locale and installs Qt's own translation on the application at start.
 */
#include "core/ProgramLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vrm {

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* speakTraditionalChinese(const QString& translationsFolder) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    // Parented to the application, so once installed it lives as long as the application.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase holds the texts of the widgets and dialogs the program shows.
    if (!translator->load(QStringLiteral("qtbase_zh_TW"), translationsFolder)) {
        // A failed load is never installed, so it is freed here; the locale stays set.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace vrm
