// libFuzzer target: a compound file read from its bytes. Damaged input must end in a Failure,
// never in a crash, a hang or an unbounded allocation; and what was read must write and read
// back the same, as a rewritten template does.

#include "platform/xls/Ole2File.h"
#include "core/Failure.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool same(const vrm::Ole2File& a, const vrm::Ole2File& b) {
    if (a.rootClsid != b.rootClsid || a.entries.size() != b.entries.size()) return false;
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        const vrm::Ole2Entry& x = a.entries[i];
        const vrm::Ole2Entry& y = b.entries[i];
        if (x.path != y.path || x.storage != y.storage || x.data != y.data || x.clsid != y.clsid) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vrm::Ole2File file;
    try {
        file = vrm::readOle2(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const vrm::Failure&) {
        return 0;
    }
    try {
        if (!same(vrm::readOle2(vrm::writeOle2(file)), file)) std::abort();
    } catch (const vrm::Failure&) {
        std::abort();  // what was read must write, and what we write must read again
    }
    return 0;
}
