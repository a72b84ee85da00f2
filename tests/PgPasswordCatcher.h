#pragma once
// A loopback server that speaks the start of a PostgreSQL session just far enough to ask the
// client for its password in clear text, keeps what it was sent, and refuses the login: it
// shows what password a client handed over (the test cluster trusts loopback and never asks).

#include <QByteArray>
#include <QString>

#include <mutex>
#include <thread>

namespace vrm::test {

class PgPasswordCatcher {
public:
    PgPasswordCatcher();
    ~PgPasswordCatcher();
    PgPasswordCatcher(const PgPasswordCatcher&) = delete;
    PgPasswordCatcher& operator=(const PgPasswordCatcher&) = delete;

    int port() const { return m_port; }
    // The password of the last login, as UTF-8 text; empty when none came.
    QString password() const;

private:
    void serve();
    void answer(int client);

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_password;
};

}  // namespace vrm::test
