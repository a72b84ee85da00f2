#pragma once
// The program speaks Traditional Chinese (Taiwan) whatever the machine's locale. Its own texts
// are Chinese; Qt's own (the buttons of message boxes, the save and printer dialogs, the
// overwrite question) come from Qt's zh_TW translation, which Debian ships in the package
// qt6-translations-l10n, and Qt's formats (the dates of the file dialog's list) from the zh_TW
// locale.

#include <QString>

class QTranslator;

namespace vrm {

// Where Qt's translations are installed (/usr/share/qt6/translations on Debian).
QString qtTranslationsFolder();

// Makes zh_TW the default locale and installs Qt's zh_TW translation from the folder on the
// application, which must exist; both programs do so at their start, before any window.
// Answers the translator (the application's until the program ends), or null when the folder
// holds no translation: Qt's texts then stay English and the start goes on, saying nothing,
// as a missing translation takes nothing from what the program does.
QTranslator* speakTraditionalChinese(const QString& translationsFolder = qtTranslationsFolder());

}  // namespace vrm
