/*
 * Turns libcups's last answer on the calling thread into a PrintSystemAnswer, and builds DeviceIO
 * failures whose cause names the printer in the user's words while the system text goes along as
 * the reason. printRefusedFailure picks its wording from the answer's kind and hands a missing
 * printer to noPrinterFailure. Every other printer text goes through printFailure.
 */
#include "platform/print/PrintFailures.h"

#include <cups/cups.h>

namespace vrm {

PrintSystemAnswer lastPrintSystemAnswer() {
    const ipp_status_t status = cupsLastError();
    PrintSystemAnswer answer;
    // systemText is filled before the status is checked, so even a successful answer carries the
    // server's name and libcups's words.
    answer.systemText = QStringLiteral("CUPS %1: %2").arg(QString::fromLocal8Bit(cupsServer()),
                                                          QString::fromUtf8(cupsLastErrorString()));
    // Statuses below the first redirection code are IPP's successful ones, and kind stays
    // Accepted.
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) return answer;  // successful-ok and its kinds
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: answer.kind = PrintSystemAnswer::Kind::NoSuchPrinter; break;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: answer.kind = PrintSystemAnswer::Kind::Unreachable; break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: answer.kind = PrintSystemAnswer::Kind::NotAccepting; break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: answer.kind = PrintSystemAnswer::Kind::NotAllowed; break;
    // Any other status at or above the redirection code reads as Refused, redirections included.
    default: answer.kind = PrintSystemAnswer::Kind::Refused; break;
    }
    return answer;
}

QString quotedPrinter(const QString& printerName) { return u'「' + printerName + u'」'; }

Failure noPrinterFailure(const QString& printerName, const QString& systemReason) {
    // With an empty name the text ends at 沒有印表機, with no quoted name.
    const QString cause = QStringLiteral("沒有印表機") + (printerName.isEmpty() ? QString() : quotedPrinter(printerName));
    return Failure::inUserWords(ErrCode::DeviceIO, cause, systemReason);
}

Failure printRefusedFailure(const QString& printerName, const PrintSystemAnswer& answer) {
    const QString printer = QStringLiteral("印表機") + quotedPrinter(printerName);
    switch (answer.kind) {
    case PrintSystemAnswer::Kind::NoSuchPrinter: return noPrinterFailure(printerName, answer.systemText);
    case PrintSystemAnswer::Kind::Unreachable:
        return printFailure(QStringLiteral("無法連上列印服務, 無法列印到") + printer, answer.systemText);
    case PrintSystemAnswer::Kind::NotAccepting:
        return printFailure(printer + QStringLiteral("不接受列印工作"), answer.systemText);
    case PrintSystemAnswer::Kind::NotAllowed:
        return printFailure(QStringLiteral("沒有使用") + printer + QStringLiteral("的權限"), answer.systemText);
    // An Accepted answer passed here still gets the generic refusal text below.
    case PrintSystemAnswer::Kind::Accepted:
    case PrintSystemAnswer::Kind::Refused: break;
    }
    return printFailure(printer + QStringLiteral("拒絕了這份列印工作"), answer.systemText);
}

Failure printFailure(const QString& cause, const QString& systemReason) {
    return Failure::inUserWords(ErrCode::DeviceIO, cause, systemReason);
}

}  // namespace vrm
