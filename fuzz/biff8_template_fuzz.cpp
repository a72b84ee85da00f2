// libFuzzer target: a Workbook stream read as a template, then rows appended to its first
// sheet and the result read again. Damaged input must end in a Failure, never in a crash, a
// hang or an unbounded allocation; a template that reads must take the rows, and what we
// write must read again (else the target aborts, which the fuzzer reports).

#include "platform/xls/Biff8Workbook.h"
#include "core/Failure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<vrm::Biff8Template> book;
    try {
        book.emplace(vrm::Biff8Template::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    } catch (const vrm::Failure&) {
        return 0;
    }
    book->lastUsedRow(0);
    const QList<QStringList> rows = {{QStringLiteral("分店：S01"), QString(), QStringLiteral("1,234")},
                                     {},
                                     {QStringLiteral("O'Neil"), QStringLiteral("𠮟")}};
    QByteArray appended;
    try {
        appended = book->appendRows(0, rows, 1);
    } catch (const vrm::Failure& f) {
        if (f.code() == vrm::ErrCode::InvalidCall) return 0;  // the first sheet is a chart, say
        std::abort();
    }
    try {
        const vrm::Biff8Template again = vrm::Biff8Template::parse(appended);
        // The first new row has text; it lands after the last used row unless the sheet is full.
        if (again.lastUsedRow(0) < std::min(book->lastUsedRow(0) + 1, vrm::kBiff8MaxRows - 1)) std::abort();
    } catch (const vrm::Failure&) {
        std::abort();
    }
    return 0;
}
