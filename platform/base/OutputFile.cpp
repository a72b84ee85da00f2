#include "platform/base/OutputFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace vrm {

struct OutputFile::State {
    explicit State(const QString& path) : file(path) {}
    QSaveFile file;
};

OutputFile::OutputFile(QString path) : m_path(std::move(path)), m_state(std::make_unique<State>(m_path)) {
    errno = 0;
    if (!m_state->file.open(QIODevice::WriteOnly)) throw failure(m_state->file.errorString());
}

OutputFile::~OutputFile() = default;

QIODevice& OutputFile::device() { return m_state->file; }

bool OutputFile::inPlace() const { return false; }

int OutputFile::handle() const { return m_state->file.handle(); }

void OutputFile::commit() {
    errno = 0;
    if (!m_state->file.commit()) {
        const int error = errno;
        QString reason = m_state->file.errorString();
        if (error != 0 && (reason.isEmpty() || reason == u"Unknown error")) reason = QString::fromLocal8Bit(std::strerror(error));
        throw failure(reason);
    }
}

Failure OutputFile::failure(const QString& reason) const {
    return Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(m_path, reason));
}

}  // namespace vrm
