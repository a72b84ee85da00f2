#include "platform/xls/Ole2File.h"

#include "platform/xls/Ole2Structure.h"
#include "platform/base/Failure.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <unistd.h>

namespace vrm {

const Ole2Entry* Ole2File::stream(const QString& path) const {
    for (const Ole2Entry& e : entries)
        if (!e.storage && e.path == path) return &e;
    return nullptr;
}

Ole2Entry* Ole2File::stream(const QString& path) {
    // Non-const access, so that a list shared with a copy is detached before it is changed.
    for (Ole2Entry& e : entries)
        if (!e.storage && e.path == path) return &e;
    return nullptr;
}

namespace {

using namespace ole2;

[[noreturn]] void misuse(const QString& text) { throw Failure(ErrCode::InvalidCall, text); }

// --- libgsf ------------------------------------------------------------------------------

// libgsf's complaints about a damaged file would only go to standard error: while a file is
// read they are dropped, as the read answers with a Failure of its own.
thread_local int t_quietReads = 0;

void gsfLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (t_quietReads > 0) return;
    g_log_default_handler(domain, level, message, nullptr);
}

void initGsf() {
    static const bool ready = [] {
        gsf_init();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        g_log_set_handler("libgsf:msole", levels, gsfLog, nullptr);
        // gsf_infile_child_by_index() complains without a domain.
        g_log_set_handler(nullptr, levels, gsfLog, nullptr);
        return true;
    }();
    Q_UNUSED(ready);
}

struct QuietReads {
    QuietReads() { ++t_quietReads; }
    ~QuietReads() { --t_quietReads; }
    QuietReads(const QuietReads&) = delete;
    QuietReads& operator=(const QuietReads&) = delete;
};

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GsfPtr = std::unique_ptr<T, Unref>;

// An output is closed before it is let go: the root of a compound file holds its children and
// itself until it is closed, so an output left open (when writing fails half-way) would leak.
struct CloseAndUnref {
    void operator()(gpointer object) const {
        if (!gsf_output_is_closed(GSF_OUTPUT(object))) gsf_output_close(GSF_OUTPUT(object));
        g_object_unref(object);
    }
};
template <class T>
using GsfOutPtr = std::unique_ptr<T, CloseAndUnref>;

// --- Reading through libgsf ------------------------------------------------------------------

class Reader {
public:
    Reader(Ole2File& file, qsizetype fileSize) : m_file(file), m_fileSize(fileSize) {}

    void storage(GsfInfile* dir, const QString& prefix, int depth) {
        const int children = gsf_infile_num_children(dir);
        for (int i = 0; i < children; ++i) {
            const char* rawName = gsf_infile_name_by_index(dir, i);
            const QString name = rawName ? QString::fromUtf8(rawName) : QString();
            // Names our paths cannot carry, or that writeOle2 would refuse, are no names a
            // writer gives: what was read must write again.
            if (name.isEmpty() || name.size() > kMaxNameLength || name.contains(QLatin1Char('/')) ||
                !m_taken.insert(prefix.toUpper() + name.toUpper()).second)
                throw damaged("項目名稱");
            if (int(m_file.entries.size()) >= kMaxEntries) throw damaged("項目過多");
            GsfPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
            if (!child) throw damaged("項目");

            Ole2Entry entry;
            entry.path = prefix + name;
            // libgsf answers -1 children for a stream and the count (maybe 0) for a storage.
            GsfInfile* childDir = GSF_IS_INFILE(child.get()) ? GSF_INFILE(child.get()) : nullptr;
            if (childDir && gsf_infile_num_children(childDir) >= 0) {
                if (depth >= kMaxDepth) throw damaged("儲存區層數過多");
                entry.storage = true;
                entry.clsid = classId(childDir);
                m_file.entries.append(std::move(entry));
                storage(childDir, m_file.entries.constLast().path + QLatin1Char('/'), depth + 1);
            } else {
                entry.data = streamBytes(child.get());
                m_file.entries.append(std::move(entry));
            }
        }
    }

    static QByteArray classId(GsfInfile* dir) {
        QByteArray id(16, '\0');
        if (!GSF_IS_INFILE_MSOLE(dir) ||
            !gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(dir), reinterpret_cast<guint8*>(id.data())))
            throw damaged("類別識別碼");
        return id;
    }

private:
    QByteArray streamBytes(GsfInput* input) {
        const gsf_off_t size = gsf_input_size(input);
        // Streams never overlap, so together they hold no more than the file.
        if (size < 0 || size > m_fileSize - m_read) throw damaged("串流大小");
        m_read += size;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        constexpr qsizetype chunk = 1 << 20;
        for (qsizetype at = 0; at < data.size();) {
            const qsizetype n = std::min(chunk, data.size() - at);
            if (!gsf_input_read(input, size_t(n), reinterpret_cast<guint8*>(data.data() + at)))
                throw damaged("串流資料");
            at += n;
        }
        return data;
    }

    Ole2File& m_file;
    qsizetype m_fileSize;
    qsizetype m_read = 0;
    std::set<QString> m_taken;  // the paths so far, in upper case: names differ in more than case
};

// --- Writing -----------------------------------------------------------------------------------

// The entries' paths split into names, checked as a compound file requires them.
QList<QStringList> checkedPaths(const Ole2File& file) {
    if (!file.rootClsid.isEmpty() && file.rootClsid.size() != 16) misuse(QStringLiteral("A class id has 16 bytes"));
    QList<QStringList> paths;
    QSet<QString> storages;
    QSet<QString> taken;  // names within a storage differ in more than case
    for (const Ole2Entry& e : file.entries) {
        const QStringList names = e.path.split(QLatin1Char('/'));
        for (const QString& name : names) {
            if (name.isEmpty() || name.size() > kMaxNameLength)
                misuse(QStringLiteral("Not a compound file entry name: ") + e.path);
        }
        const QString parent = names.mid(0, names.size() - 1).join(QLatin1Char('/'));
        if (!parent.isEmpty() && !storages.contains(parent))
            misuse(QStringLiteral("The storage of an entry must come before it: ") + e.path);
        if (taken.contains(e.path.toUpper())) misuse(QStringLiteral("Two entries of one name: ") + e.path);
        taken.insert(e.path.toUpper());
        if (e.storage) {
            if (!e.data.isEmpty()) misuse(QStringLiteral("A storage holds no bytes: ") + e.path);
            if (!e.clsid.isEmpty() && e.clsid.size() != 16) misuse(QStringLiteral("A class id has 16 bytes"));
            storages.insert(e.path);
        } else if (e.data.size() > qsizetype(0xFFFFFFFFu)) {
            misuse(QStringLiteral("A stream of a compound file holds less than 4 GB: ") + e.path);
        }
        paths.append(names);
    }
    return paths;
}

void setClassId(GsfOutfile* dir, const QByteArray& clsid) {
    if (clsid.size() == 16 &&
        !gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(dir), reinterpret_cast<const guint8*>(clsid.constData())))
        throw Failure(ErrCode::Internal, QStringLiteral("The class id cannot be set"));
}

[[noreturn]] void writeFailed() { throw Failure(ErrCode::Internal, QStringLiteral("The compound file cannot be written")); }

}  // namespace

Ole2File readOle2(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileSize) throw Failure(ErrCode::ObjectDefined, QStringLiteral("活頁簿檔案太大"));
    const int entryCount = ole2::checkStructure(bytes);

    initGsf();
    QuietReads quiet;
    GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE));
    if (!input) throw Failure(ErrCode::OutOfMemory);
    GError* error = nullptr;
    GsfPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    if (error) g_error_free(error);
    if (!ole) throw damaged("檔頭");

    Ole2File file;
    file.rootClsid = Reader::classId(ole.get());
    Reader(file, bytes.size()).storage(ole.get(), QString(), 0);
    // libgsf leaves out entries it cannot take (a type it does not know, one reached twice):
    // what it gave must be all the directory holds.
    if (file.entries.size() != entryCount) throw damaged("目錄");
    return file;
}

namespace {

// Writes the compound file into the sink and closes it.
void writeEntries(const Ole2File& file, GsfOutput* sink, const Ole2StreamWriters& writers) {
    const QList<QStringList> paths = checkedPaths(file);
    GsfOutPtr<GsfOutfile> root(gsf_outfile_msole_new(sink));
    if (!root) writeFailed();
    setClassId(root.get(), file.rootClsid);
    // The storages made so far by path, "" for the root; libgsf keeps them until the root closes.
    std::vector<GsfOutPtr<GsfOutput>> storages;
    QHash<QString, GsfOutfile*> storageAt{{QString(), root.get()}};
    for (qsizetype i = 0; i < file.entries.size(); ++i) {
        const Ole2Entry& e = file.entries[i];
        const QStringList& names = paths[i];
        GsfOutfile* parent = storageAt.value(names.mid(0, names.size() - 1).join(QLatin1Char('/')));
        const QByteArray name = names.constLast().toUtf8();
        GsfOutPtr<GsfOutput> child(gsf_outfile_new_child(parent, name.constData(), e.storage));
        if (!child) writeFailed();
        if (e.storage) {
            GsfOutfile* dir = GSF_OUTFILE(child.get());
            setClassId(dir, e.clsid);
            storageAt.insert(e.path, dir);
            storages.push_back(std::move(child));
            continue;
        }
        // One stream at a time: libgsf writes a large stream's sectors straight into the file.
        const auto write = [&](QByteArrayView bytes) {
            if (!bytes.isEmpty() &&
                !gsf_output_write(child.get(), size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.data())))
                writeFailed();
        };
        if (const auto writer = writers.constFind(e.path); writer != writers.cend()) (*writer)(write);
        else write(e.data);
        if (!gsf_output_close(child.get())) writeFailed();
    }
    for (auto it = storages.rbegin(); it != storages.rend(); ++it)
        if (!gsf_output_close(it->get())) writeFailed();
    // Closing the root writes the mini stream, the directory and the allocation tables.
    if (!gsf_output_close(GSF_OUTPUT(root.get()))) writeFailed();
}

struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

QByteArray writeOle2(const Ole2File& file, const Ole2StreamWriters& writers) {
    initGsf();
    GsfOutPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!sink) throw Failure(ErrCode::OutOfMemory);
    writeEntries(file, sink.get(), writers);
    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8* written = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    if (size <= 0 || !written) writeFailed();
    return QByteArray(reinterpret_cast<const char*>(written), qsizetype(size));
}

void writeOle2(const Ole2File& file, QFileDevice& target, const Ole2StreamWriters& writers) {
    initGsf();
    const auto failed = [&](int error) {
        throw Failure(ErrCode::PathFileAccess, QString::fromLocal8Bit(std::strerror(error)));
    };
    // libgsf writes through a stdio stream of its own on the device's file, which it seeks
    // back in to write the header last; the device itself has written nothing.
    const int fd = target.handle() < 0 ? -1 : ::dup(target.handle());
    if (fd < 0) failed(target.handle() < 0 ? EBADF : errno);
    std::unique_ptr<FILE, CloseFile> stream(::fdopen(fd, "w"));
    if (!stream) {
        const int error = errno;
        ::close(fd);
        failed(error);
    }
    {
        GsfOutPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(target.fileName().toLocal8Bit().constData(), stream.get(), TRUE));
        if (!sink) throw Failure(ErrCode::OutOfMemory);
        errno = 0;
        try {
            writeEntries(file, sink.get(), writers);
        } catch (const Failure&) {
            if (std::ferror(stream.get())) failed(errno != 0 ? errno : EIO);
            throw;
        }
    }
    if (std::fflush(stream.get()) != 0 || std::ferror(stream.get())) failed(errno != 0 ? errno : EIO);
    if (std::fclose(stream.release()) != 0) failed(errno);
}

}  // namespace vrm
