/*
 * Turns the format string of a table into its columns. Only the text before the first row
 * separator counts, and it is split at each column separator into pieces, each an optional run of
 * alignment marks followed by a whole width. Every malformed format ends in a Failure, thrown by
 * badFormat, that carries the whole format and the reason.
 */
#include "platform/document/TableStrings.h"

#include "platform/base/Failure.h"

namespace vrm::doc {

namespace {

[[noreturn]] void badFormat(QStringView format, const QString& why) {
    throw Failure(ErrCode::InvalidCall,
                  QStringLiteral("DocAddTable: invalid table format \"%1\": %2").arg(format.toString(), why));
}

}  // namespace

std::vector<TableColumn> parseTableFormat(QStringView format, QChar colSep, QChar rowSep) {
    QStringView columnTexts = format;
    // Only the first row of the format counts: with rowSep ';' the format "<10|>20;junk" is read
    // as "<10|>20".
    if (const qsizetype end = columnTexts.indexOf(rowSep); end >= 0) columnTexts = columnTexts.first(end);

    std::vector<TableColumn> columns;
    qsizetype from = 0;
    // The bound is <= so that a format ending in a column separator still yields its last, empty
    // piece; the last flag is what ends the loop.
    while (from <= columnTexts.size()) {
        qsizetype to = columnTexts.indexOf(colSep, from);
        if (to < 0) to = columnTexts.size();
        const QStringView text = columnTexts.sliced(from, to - from).trimmed();
        const bool last = to == columnTexts.size();
        from = to + 1;
        if (text.isEmpty()) {
            // An empty last piece after at least one column is only the separator before the end
            // and is dropped; an empty piece anywhere else, or a wholly empty format, fails.
            if (last && !columns.empty()) break;  // "<100|>200|;"
            badFormat(format, QStringLiteral("empty column"));
        }
        TableColumn column;
        qsizetype i = 0;
        // Marks may repeat and the last one wins: "<>12" is right aligned with width 12.
        for (; i < text.size(); ++i) {
            const QChar mark = text[i];
            if (mark == u'<') column.align = HAlign::Left;
            else if (mark == u'>') column.align = HAlign::Right;
            else if (mark == u'^') column.align = HAlign::Centre;
            else break;
        }
        bool ok = false;
        const QStringView digits = text.sliced(i).trimmed();
        const int width = digits.toInt(&ok);
        // toInt accepts a sign, so a leading + or - is refused here; an empty width fails because
        // toInt then reports ok as false.
        if (!ok || width < 0 || digits.startsWith(u'+') || digits.startsWith(u'-'))
            badFormat(format, QStringLiteral("column \"%1\" is not an alignment mark and a width").arg(text.toString()));
        column.width = width;
        columns.push_back(column);
        if (last) break;
    }
    if (columns.empty()) badFormat(format, QStringLiteral("no columns"));
    return columns;
}

}  // namespace vrm::doc
