#include "TestSupport.h"

#include "startup/Globals.h"

#include <QDir>
#include <QFile>

namespace vrm::test {

ScopedEnv::ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name)) m_previous = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

TempInstall::TempInstall(bool withLogFolder)
    : m_config("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8()),
      m_runtime("XDG_RUNTIME_DIR", (m_dir.path() + QStringLiteral("/run")).toUtf8()) {
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("PROG"));
    d.mkpath(QStringLiteral("DAT"));
    d.mkpath(QStringLiteral("run"));
    QFile::setPermissions(m_dir.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (withLogFolder) d.mkpath(QStringLiteral("LOG"));
    gAppPath = prog();
    gExeName = QStringLiteral("VRM604");
}

void TempInstall::writeIni(const QByteArray& bytes) const { writeFile(dat() + QStringLiteral("/ZKPARAM.INI"), bytes); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace vrm::test
