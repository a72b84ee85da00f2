#pragma once
// What many tests need: an installation tree in a temporary folder, scoped environment
// variables, and reading files back as bytes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vrm::test {

// Sets (or, with nullopt, unsets) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

// An installation tree P = <tmp>/PROG with <tmp>/DAT and (unless told) <tmp>/LOG, and an own
// per-user settings store and runtime folder; points gAppPath and gExeName at it.
class TempInstall {
public:
    explicit TempInstall(bool withLogFolder = true);

    QString root() const { return m_dir.path(); }
    QString prog() const { return root() + QStringLiteral("/PROG"); }
    QString dat() const { return root() + QStringLiteral("/DAT"); }
    QString log() const { return root() + QStringLiteral("/LOG"); }
    QString errFile() const { return log() + QStringLiteral("/VRM604.ERR"); }
    QString logFile() const { return log() + QStringLiteral("/VRM604.LOG"); }

    // Writes DAT/ZKPARAM.INI with these bytes.
    void writeIni(const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    ScopedEnv m_config;
    ScopedEnv m_runtime;
};

// The whole content of a file ("" when it cannot be read).
QByteArray readAll(const QString& path);

// Writes bytes to a file, creating or replacing it.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace vrm::test
