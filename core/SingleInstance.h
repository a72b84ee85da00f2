#pragma once
// The system-wide marker of a running instance: a lock file per user in the runtime folder.

#include <QLockFile>
#include <QString>

#include <memory>

namespace vrm {

class SingleInstance {
public:
    // Takes the marker for the program name; a marker left by a crashed run is taken over.
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another instance holds the marker.
    bool anotherIsRunning() const { return !m_held && m_error == QLockFile::LockFailedError; }

    // Why the marker could not be made when no other instance holds it ("" when it is held or
    // another instance holds it): the runtime folder cannot be written, for one.
    QString failure() const;

    // Where the marker of the program lives for this user.
    static QString markerPath(const QString& programName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
    QLockFile::LockError m_error = QLockFile::NoError;
};

// Ends the program unless it holds the marker: at once and silently when another instance
// runs; when the marker cannot be made, after saying why in a box and in the error log of the
// program in programFolder named exeName (exit code 1).
void EndUnlessAlone(const SingleInstance& instance, const QString& programFolder, const QString& exeName);

}  // namespace vrm
