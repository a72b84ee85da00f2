#pragma once
// OLE2 compound files (the container of Excel 97-2003 workbooks): read whole, and written
// again with one stream replaced. Built on libgsf.

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace vrm {

// One storage or stream of a compound file, by its path from the root ("Workbook",
// "\x05SummaryInformation", "_VBA_PROJECT_CUR/VBA/dir"), storages listed before their children.
struct Ole2Entry {
    QString path;
    bool storage = false;
    QByteArray data;   // a stream's bytes
    QByteArray clsid;  // a storage's class id (16 bytes, or empty)
};

struct Ole2File {
    QByteArray rootClsid;  // 16 bytes, or empty
    QList<Ole2Entry> entries;

    // The stream at the path (exact name), or nullptr.
    const Ole2Entry* stream(const QString& path) const;
    Ole2Entry* stream(const QString& path);
};

// Reads a compound file from its bytes; a file that is not one, or is damaged, is a Failure.
Ole2File readOle2(const QByteArray& bytes);

// Streams too large to hold, by path: each writes its stream's bytes, a piece at a time, to
// the sink it is given, in place of the entry's data.
using Ole2StreamWriter = std::function<void(const std::function<void(QByteArrayView)>& sink)>;
using Ole2StreamWriters = QHash<QString, Ole2StreamWriter>;

// The bytes of a compound file holding these storages and streams.
QByteArray writeOle2(const Ole2File& file, const Ole2StreamWriters& writers = {});
// Writes the compound file into an open file (at its start) without holding its bytes; a
// failure to write is a Failure with the system's reason.
void writeOle2(const Ole2File& file, QFileDevice& target, const Ole2StreamWriters& writers = {});

}  // namespace vrm
