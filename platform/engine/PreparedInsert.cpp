#include "platform/engine/PreparedInsert.h"

#include "platform/engine/ConnectionBackend.h"

#include <algorithm>
#include <memory>

namespace vrm {
namespace {

// An insert that runs its statement's text: what an engine of SQL text answers.
class TextInsert : public PreparedInsert {
public:
    TextInsert(ConnectionBackend& backend, const QString& head) : m_backend(backend), m_head(head) {}
    void run(std::span<const QStringView> values) override { m_backend.execute(insertStatementText(m_head, values)); }

private:
    ConnectionBackend& m_backend;
    const QString m_head;
};

}  // namespace

QString insertStatementText(QStringView head, std::span<const QStringView> values) {
    // Written in place in one string: room for every apostrophe doubled.
    qsizetype room = head.size() + 1;
    for (const QStringView v : values) room += 4 + 2 * v.size();
    QString sql(room, Qt::Uninitialized);
    QChar* out = std::copy(head.begin(), head.end(), sql.data());
    bool first = true;
    for (const QStringView v : values) {
        *out++ = u' ';
        *out++ = first ? u'(' : u',';
        first = false;
        *out++ = u'\'';
        for (const QChar c : v) {
            *out++ = c;
            if (c == u'\'') *out++ = u'\'';
        }
        *out++ = u'\'';
    }
    *out++ = u')';
    sql.truncate(out - sql.constData());
    return sql;
}

std::unique_ptr<PreparedInsert> ConnectionBackend::prepareInsert(const QString& head) {
    return std::make_unique<TextInsert>(*this, head);
}

}  // namespace vrm
