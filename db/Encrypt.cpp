/*
 * Scrambles a text by exclusive-or with a repeating key, and the same call unscrambles it.
 */
#include "db/Encrypt.h"
#include "db/DbLabels.h"

#include "core/Failure.h"

namespace vrm {

QString Encrypt(const QString& text, const QString& key) {
    QString result;
    if (text.isEmpty()) return result;
    Guard(kEncryptLabel, [&] {
        if (key.isEmpty()) throw Failure(ErrCode::InvalidCall);
        QString scrambled = text;
        // j steps through the key and wraps around, so the key "AB" on "xyz" uses A, B, A.
        for (qsizetype i = 0, j = 0; i < scrambled.size(); ++i, j = (j + 1) % key.size())
            scrambled[i] = QChar(char16_t(scrambled[i].unicode() ^ key[j].unicode()));
        result = scrambled;
    });
    return result;
}

}  // namespace vrm
