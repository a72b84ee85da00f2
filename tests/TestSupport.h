#pragma once
// What many tests need: an installation tree in a temporary folder, scoped environment
// variables, and reading files back as bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

// Failed checks print texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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
// per-user settings store and runtime folder, for the program VRM604 in PROG.
class TempInstall {
public:
    explicit TempInstall(bool withLogFolder = true);

    QString root() const { return m_dir.path(); }
    QString prog() const { return root() + QStringLiteral("/PROG"); }
    QString dat() const { return root() + QStringLiteral("/DAT"); }
    QString log() const { return root() + QStringLiteral("/LOG"); }
    static QString programName() { return QStringLiteral("VRM604"); }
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

// The field count of every record of a CSV file as Python's csv module reads it.
QList<int> csvFieldCounts(const QString& path);

// The records of a CSV file, every field as text, as Python's csv module reads them.
QList<QStringList> csvRecords(const QString& path);

// The export lines of a day report over `days` days: a store heading, the titles, then one
// material with a cell each day, its quantity and its amount ("3,465").
QStringList dayReportLines(int days);

// A whole site for a start of the program: the main database (an SQLite file with the
// program's tables), the menu database with user U001 of group G01 allowed to run VRM604 in
// application system QX, a catalogue with the stop texts, and the settings the suite's menu
// leaves (connection, password and the hand-over).
class TestSite {
public:
    explicit TestSite(const TempInstall& install);
    // The hand-over the menu writes before each start of the program.
    void handOver(const QString& userID = QStringLiteral("U001"), const QString& grpID = QStringLiteral("G01")) const;
    QString mainDatabase() const { return m_main; }
    QString menuDatabase() const { return m_menu; }

private:
    QString m_main;
    QString m_menu;
};

// Puts a message catalogue (an SQLite file with these MsgID/MsgText rows) into the program
// folder of the installation as ZKMSG.MDB.
void installCatalogue(const TempInstall& install, const QList<QPair<QString, QString>>& messages);

}  // namespace vrm::test
