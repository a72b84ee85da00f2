#pragma once
// A folder that nobody may write into while the object lives, root included: made immutable
// (chattr +i) when the tests run as root, made read-only otherwise.

#include <QString>

namespace vrm::test {

class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(QString path);
    ~ScopedReadOnlyFolder();
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    // Why the folder could not be locked ("" when it is).
    QString failure() const { return m_failure; }

private:
    QString m_path;
    bool m_immutable = false;
    QString m_failure;
};

}  // namespace vrm::test
