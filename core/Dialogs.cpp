#include "core/Dialogs.h"

#include "core/AppInfo.h"

#include <cstdio>

namespace vrm {
namespace {
std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> d = std::make_unique<StderrDialogs>();
    return d;
}
}  // namespace

Dialogs& dialogs() { return *installed(); }

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> next) {
    std::unique_ptr<Dialogs> previous = std::move(installed());
    installed() = next ? std::move(next) : std::make_unique<StderrDialogs>();
    return previous;
}

MsgAnswer MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon) {
    return dialogs().messageBox({text, kAppTitle.toString(), icon, buttons});
}

void showNotice(const Notice& notice) {
    if (!notice.ownDialog) {
        MsgBox(notice.text, MsgButtons::OK, notice.icon);
        return;
    }
    SureMessage message;
    message.msg = notice.text;
    message.pvReturn = QStringLiteral("N");
    dialogs().sureMessage(message);
}

void printLine(const QString& text) {
    const QByteArray line = text.toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

namespace {

// The file types the program writes, named as its save dialogs show them whatever the filter
// text's description says: the suite's descriptions ("csv檔案(*.csv)") repeat the pattern that
// the dialog shows anyway, and read like a file name.
struct NamedType {
    QStringView patterns;
    QStringView name;
};
constexpr NamedType kNamedTypes[] = {
    {u"*.csv", u"CSV 檔"},
    {u"*.xls", u"Excel 97-2003 活頁簿"},
    {u"*", u"所有檔案"},
};

// The patterns of an entry as Qt takes them, blank-separated; "*.*" is every file, which on
// this system is "*" (names without a dot included).
QString qtPatterns(const QString& patterns) {
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& p : list) {
        p = p.trimmed();
        if (p == u"*.*") p = QStringLiteral("*");
    }
    list.removeAll(QString());
    return list.join(u' ');
}

// The description without the pattern list it may end with: "文字檔(*.txt)" is "文字檔".
QString withoutItsPatterns(const QString& description, const QString& patterns) {
    const QString trimmed = description.trimmed();
    const qsizetype open = trimmed.lastIndexOf(u'(');
    if (open < 0 || !trimmed.endsWith(u')')) return trimmed;
    const QString inner = trimmed.mid(open + 1, trimmed.size() - open - 2);
    if (qtPatterns(inner) != qtPatterns(patterns)) return trimmed;
    return trimmed.left(open).trimmed();
}

}  // namespace

QStringList qtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty() && parts.at(i + 1).isEmpty()) continue;
        const QString patterns = qtPatterns(parts.at(i + 1));
        QString name = withoutItsPatterns(parts.at(i), parts.at(i + 1));
        for (const NamedType& type : kNamedTypes)
            if (patterns.compare(type.patterns, Qt::CaseInsensitive) == 0) name = type.name.toString();
        filters << name + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

MsgAnswer StderrDialogs::messageBox(const MessageBoxRequest& request) {
    printLine(request.text);
    return MsgAnswer::None;
}

bool StderrDialogs::sureMessage(const SureMessage& message) {
    printLine(message.msg);
    return false;
}

}  // namespace vrm
