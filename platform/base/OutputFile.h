#pragma once
// A file the program writes for the user (a PDF, a CSV, a workbook): what every writer of
// such a file goes through, so that an administrator may rely on one behaviour.
//
// - A regular file, or a name not taken, is written whole or not at all: into a temporary
//   file in the same folder, flushed to the disk and renamed over the name when complete. A
//   failure, or an output never committed, leaves the earlier file as it was. An existing
//   file keeps its mode, and its owner and group where the runner may set them; other hard
//   links to it keep the earlier content.
// - A character device (a null device) or a FIFO is written in place, as there is nothing to
//   replace. A FIFO that nobody reads is a failure at once, not a wait without end. Block
//   devices and sockets are refused.
// - /dev/stdout, /dev/stderr and /proc/self/fd/N are the process's own descriptors, written
//   through as they stand (a pipe, a socket, a file appended to), as the program's own output.
// - A link is followed to the file it names, which is written, and stays a link. Links are
//   walked here one by one, as the kernel walks them for open(): a link in a sticky folder
//   that anyone may write (/tmp) is followed only when it belongs to the folder's owner or to
//   the runner, whatever the system's fs.protected_symlinks says, so that nobody can plant a
//   link there that makes root write over a file of its choice; a link to nothing is refused
//   rather than creating the file it names; at most 40 links. For the same reason a file or
//   FIFO in such a folder that belongs to neither is not written (it would keep its owner, or
//   hand the bytes to its reader).
//
// Every failure is Failure(ErrCode::PathFileAccess, "無法寫入 <path>: <reason>"), the
// reason in the system's words where the system gave one ("No space left on device").

#include "platform/base/Failure.h"

#include <QString>

#include <memory>

class QIODevice;

namespace vrm {

class OutputFile {
public:
    // Opens the output named by `path`: a Failure when it cannot be written.
    explicit OutputFile(QString path);
    // An output not committed is dropped: its temporary file removed, the name untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the bytes go. A write that fails is also kept and told by commit(), for writers
    // that do not look at what a write returns.
    QIODevice& device();

    // Whether the output is written in place (a device, a FIFO): nothing is renamed, and the
    // bytes cannot be sought back into.
    bool inPlace() const;

    // A descriptor for a writer that writes and seeks through the system itself instead of
    // through device() (a compound file writes its header last): the temporary file, or, for an
    // output written in place, an unnamed temporary file in the system's temporary folder whose
    // bytes commit() sends to the output a piece at a time. A writer uses this or device(),
    // not both. A Failure when that file cannot be made.
    int handle();

    // Makes the written bytes the output: everything written is flushed, and a temporary file
    // renamed over the name. A Failure when any write failed or the output cannot be finished.
    void commit();

    // The failure of this output for a reason: "無法寫入 <path>: <reason>".
    Failure failure(const QString& reason) const;

    const QString& path() const { return m_path; }

private:
    struct State;
    QString m_path;
    std::unique_ptr<State> m_state;
};

}  // namespace vrm
