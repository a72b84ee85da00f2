/*
 * Runs a fake PostgreSQL server on a background thread that takes one loopback connection at a
 * time. For each connection, answer() reads the start-up packet and declines any encryption
 * requests. It then asks for a clear-text password, stores the body of the 'p' reply under the
 * mutex and ends the login with an error message. password() reads that stored value under the
 * same mutex. The destructor shuts the listener down so that the blocked accept fails and the
 * thread can be joined.
 */
#include "PgPasswordCatcher.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vrm::test {
namespace {

// Calls recv until `size` bytes have come, since one recv may return fewer; false when the peer
// closes (0) or fails (-1).
bool readExactly(int socket, char* out, size_t size) {
    for (size_t got = 0; got < size;) {
        const ssize_t n = recv(socket, out + got, size - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// Reads four bytes in network order; each byte is cast to quint8 first so a high bit does not
// sign-extend. Bytes 00 00 00 08 give 8.
quint32 bigEndian(const char* p) {
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 | quint8(p[3]);
}

// Frames a backend message as a type byte, a four-byte big-endian length counting itself and the
// body but not the type byte, then the body: a 4-byte body gives length 8 and 9 bytes in all.
QByteArray message(char type, const QByteArray& body) {
    QByteArray m(1, type);
    const quint32 length = quint32(body.size() + 4);
    for (int shift = 24; shift >= 0; shift -= 8) m += char((length >> shift) & 0xff);
    return m + body;
}

void sendAll(int socket, const QByteArray& bytes) { vrm::test::sendAll(socket, bytes.constData(), size_t(bytes.size())); }

}  // namespace

PgPasswordCatcher::PgPasswordCatcher() {
    // The port is known before the thread starts, so port() is valid as soon as the constructor
    // returns.
    m_listener = listenOnLoopback(8, &m_port, "the password catcher");
    m_thread = std::thread([this] { serve(); });
}

PgPasswordCatcher::~PgPasswordCatcher() {
    // Shutting the listener down makes the blocked accept fail so that serve() returns; joining
    // before this would wait forever.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_thread.join();
}

QString PgPasswordCatcher::password() const {
    std::lock_guard lock(m_mutex);
    return QString::fromUtf8(m_password);
}

void PgPasswordCatcher::serve() {
    for (;;) {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        answer(client);
        close(client);
    }
}

void PgPasswordCatcher::answer(int client) {
    // Start-up packets: requests for encryption are declined ('N') until the session's own comes.
    for (;;) {
        char head[8];
        if (!readExactly(client, head, sizeof head)) return;
        const quint32 length = bigEndian(head);
        const quint32 code = bigEndian(head + 4);
        // The length counts the 8-byte head itself, so less than 8 is malformed; the upper bound
        // caps the buffer allocated for a packet.
        if (length < 8 || length > 10000) return;
        QByteArray rest(qsizetype(length - 8), '\0');
        if (!readExactly(client, rest.data(), size_t(rest.size()))) return;
        // The first packet that is neither request ends the loop; its contents in `rest` are not
        // examined.
        if (code != 80877103 && code != 80877104) break;  // SSLRequest, GSSENCRequest
        sendAll(client, "N");
    }
    sendAll(client, message('R', QByteArray("\0\0\0\3", 4)));  // a password in clear text, please
    char head[5];
    // Anything other than a 'p' message ends the connection with no password stored.
    if (!readExactly(client, head, sizeof head) || head[0] != 'p') return;
    const quint32 length = bigEndian(head + 1);
    if (length < 4 || length > 10000) return;
    QByteArray body(qsizetype(length - 4), '\0');
    if (!readExactly(client, body.data(), size_t(body.size()))) return;
    {
        std::lock_guard lock(m_mutex);
        // Keeps the bytes before the first NUL, where the message's string ends; each login
        // overwrites the previous one.
        m_password = body.left(body.indexOf('\0'));
    }
    // sizeof counts the literal's own terminating NUL, so the fields end with one more NUL that
    // closes the list.
    static const char kRefusal[] = "SFATAL\0C28P01\0Mpassword refused by the test\0";
    sendAll(client, message('E', QByteArray(kRefusal, sizeof kRefusal)));
}

}  // namespace vrm::test
