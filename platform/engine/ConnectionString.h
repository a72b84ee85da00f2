#pragma once
// ADO-style connection strings: "key=value;" pairs, keys without regard to case, values
// optionally between double or single quotes (a doubled quote inside stands for one).

#include <QList>
#include <QString>

namespace vrm {

class ConnectionString {
public:
    struct Pair {
        QString key;    // as written, blanks around it dropped
        QString value;  // unquoted
        qsizetype valueBegin = 0;  // where the value's text (quotes included) stands in the string
        qsizetype valueLength = 0;
    };

    explicit ConnectionString(const QString& text);

    const QString& text() const { return m_text; }
    const QList<Pair>& pairs() const { return m_pairs; }

    // The value of the first pair whose key equals one of the keys (without regard to case).
    QString value(std::initializer_list<QStringView> keys) const;
    bool has(QStringView key) const;

    // The text with the values of the named keys replaced by the replacement.
    QString withValuesReplaced(std::initializer_list<QStringView> keys, const QString& replacement) const;

    // A value written so that this class reads it back whole: between quotes when it holds
    // ';', a quote, or blanks at either end (double quotes, or single ones when it holds only
    // double quotes; a quote like the surrounding ones is doubled), as ADO strings quote values.
    static QString quoted(const QString& value);

    // The pairs whose keys are not among the named ones, written back as "key=value;" text.
    QString without(std::initializer_list<QStringView> keys) const;

private:
    static bool isOneOf(const QString& key, std::initializer_list<QStringView> keys);

    QString m_text;
    QList<Pair> m_pairs;
};

}  // namespace vrm
