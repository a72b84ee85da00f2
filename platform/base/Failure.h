#pragma once
// The failure every layer throws: a code (the program's own or the database client's), the
// failure's own description and, for database failures, the driver's native code. How a
// failure is caught, logged and shown is the program's convention (core/Failure.h); this
// layer only throws.

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace vrm {

// Error codes of the program's own failures (the generic texts are in Failure.cpp).
namespace ErrCode {
inline constexpr long InvalidCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long TypeMismatch = 13;
inline constexpr long Internal = 51;
inline constexpr long FileNotFound = 53;
inline constexpr long DeviceIO = 57;
inline constexpr long PermissionDenied = 70;
inline constexpr long PathFileAccess = 75;
inline constexpr long PathNotFound = 76;
inline constexpr long ObjectNotSet = 91;
inline constexpr long ObjectDefined = 1004;  // application-defined or object-defined
inline constexpr long ItemNotFound = 3265;   // no field of that name in the record set
inline constexpr long NoCurrentRecord = 3021;
inline constexpr long ConnectionFailed = -2147467259;  // the database client's "unspecified error"
inline constexpr long CommandFailed = -2147217900;     // the database client's "error in the command"
inline constexpr long Timeout = -2147217871;           // the database client's "timeout expired": a lock waited out
}  // namespace ErrCode

class Failure : public std::exception {
public:
    // A failure with its own description (for database failures, the driver's text).
    Failure(long code, QString description) : m_code(code), m_description(std::move(description)) {}
    // A database failure: the driver's native code as it gave it, beside the numeric code.
    Failure(long code, QString description, QString nativeCode)
        : m_code(code), m_description(std::move(description)), m_nativeCode(std::move(nativeCode)) {}
    // A failure whose description is the generic text of its code.
    explicit Failure(long code) : Failure(code, genericText(code)) {}
    // A failure told in the user's words: `cause` names what went wrong as the user sees it and
    // is what every box shows, even one that otherwise shows the code's generic text; the
    // system's own words (a print system's English message) go to the error log beside it.
    static Failure inUserWords(long code, QString cause, QString systemReason) {
        Failure f(code, std::move(cause));
        f.m_systemReason = std::move(systemReason);
        f.m_namesItsCause = true;
        return f;
    }

    long code() const { return m_code; }
    // The failure's own description.
    const QString& description() const { return m_description; }
    // The generic message text that belongs to the code.
    QString genericText() const { return genericText(m_code); }
    // The database driver's own code ("" for other failures), e.g. "42P01" or "1".
    const QString& nativeCode() const { return m_nativeCode; }
    // Whether the description names the cause in the user's words (inUserWords).
    bool namesItsCause() const { return m_namesItsCause; }
    // The system's own words for the failure, for the error log ("" when it gave none).
    const QString& systemReason() const { return m_systemReason; }

    // The generic message text of any code.
    static QString genericText(long code);

    const char* what() const noexcept override;

private:
    long m_code;
    QString m_description;
    QString m_nativeCode;
    QString m_systemReason;
    bool m_namesItsCause = false;
    mutable QByteArray m_what;
};

// The failure that a foreign exception stands for.
Failure failureOf(const std::exception& e);

}  // namespace vrm
