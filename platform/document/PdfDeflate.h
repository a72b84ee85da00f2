#pragma once
// The deflate level of the PDFs this program writes. Qt's PDF engine deflates every stream at
// zlib's default level and offers no setting; most of a report's PDF is page content (text
// operators), which zlib's fastest level packs three times as fast for a quarter more bytes.
// While a FastPdfDeflate lives, streams that the calling thread starts at the default level
// are started at the fastest one instead (see PdfDeflate.cpp for how).

namespace vrm {

class FastPdfDeflate {
public:
    FastPdfDeflate();
    ~FastPdfDeflate();
    FastPdfDeflate(const FastPdfDeflate&) = delete;
    FastPdfDeflate& operator=(const FastPdfDeflate&) = delete;

private:
    bool m_outer;
};

}  // namespace vrm
