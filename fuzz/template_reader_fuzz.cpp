// libFuzzer target: a template workbook as the export reads it, from the file's bytes: the
// OLE2 container, the Workbook stream, the sheet REPORT and rows appended to it. Damaged input
// must end in a Failure, never in a crash, a hang or an unbounded allocation.

#include "platform/xls/Biff8Workbook.h"
#include "platform/xls/Ole2File.h"
#include "core/Failure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const vrm::Ole2File file = vrm::readOle2(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        const vrm::Ole2Entry* workbook = file.stream(QStringLiteral("Workbook"));
        if (!workbook) return 0;
        const vrm::Biff8Template book = vrm::Biff8Template::parse(workbook->data);
        const int sheet = book.sheetIndex(QStringLiteral("REPORT"));
        if (sheet < 0) return 0;
        book.lastUsedRow(sheet);
        const QByteArray appended =
            book.appendRows(sheet, {{QStringLiteral("分店：S01"), QString(), QStringLiteral("1,234")}, {}}, 0);
        vrm::Biff8Template::parse(appended);  // what we write must read again
    } catch (const vrm::Failure&) {
    }
    return 0;
}
