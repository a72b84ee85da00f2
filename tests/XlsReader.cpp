/*
 * Runs the script VRM_XLS_DUMP under /usr/bin/python3 and turns the JSON it prints into XlsSheet
 * values. That JSON is an object whose sheets array holds each sheet's name and rows of cells. A
 * run past five minutes, a crash or a nonzero exit returns nullopt, with the script's standard
 * error in error. JSON cells that are not strings become empty texts.
 */
#include "XlsReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace vrm::test {

std::optional<QList<XlsSheet>> readWithXlrd(const QString& path, QString* error) {
    QProcess p;
    // Debian's python3, where python3-xlrd is installed, whatever python3 the PATH finds first.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VRM_XLS_DUMP), path});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    QList<XlsSheet> sheets;
    for (const QJsonValue& s : doc.object().value(QStringLiteral("sheets")).toArray()) {
        XlsSheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const QJsonValue& r : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList cells;
            for (const QJsonValue& c : r.toArray()) cells << c.toString();
            sheet.rows.append(cells);
        }
        sheets.append(sheet);
    }
    return sheets;
}

}  // namespace vrm::test
