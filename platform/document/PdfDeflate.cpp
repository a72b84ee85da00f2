#include "platform/document/PdfDeflate.h"

#include <zlib.h>

namespace vrm {
namespace {
thread_local bool fastDeflate = false;
}  // namespace

FastPdfDeflate::FastPdfDeflate() : m_outer(!fastDeflate) { fastDeflate = true; }
FastPdfDeflate::~FastPdfDeflate() {
    if (m_outer) fastDeflate = false;
}

}  // namespace vrm

// zlib's deflateInit() is the macro over this entry point, and Qt's PDF engine calls it from
// Qt Gui through the dynamic linker. Defined in the program, it takes the place of zlib's for
// every caller in the process (the linker exports it since a shared library names it), and does
// exactly what zlib's does (deflateInit2_ with zlib's defaults for the rest), but for the level
// while a FastPdfDeflate lives in this thread. Were Qt ever to start its streams another way, the
// PDF would simply be deflated at the default level again: correct, only slower.
extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION && vrm::fastDeflate) level = Z_BEST_SPEED;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}
