#pragma once
// The system-wide marker of a running instance: a lock file per user in the runtime folder.

#include <QString>

#include <memory>

class QLockFile;

namespace vrm {

class SingleInstance {
public:
    // Takes the marker for the program name; a marker left by a crashed run is taken over.
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another instance holds the marker.
    bool anotherIsRunning() const { return !m_held; }

    // Where the marker of the program lives for this user.
    static QString markerPath(const QString& programName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

}  // namespace vrm
