#include "Status.h"

namespace onewire {

QString statusText(Status status) {
    switch (status) {
    case Status::Done:
        return QStringLiteral("done");
    case Status::NoPresence:
        return QStringLiteral("no presence pulse");
    case Status::ShortCircuit:
        return QStringLiteral("short circuit on the line");
    case Status::SearchEnded:
        return QStringLiteral("search ended");
    case Status::CrcError:
        return QStringLiteral("CRC error");
    case Status::Timeout:
        return QStringLiteral("adapter timeout");
    case Status::IoError:
        return QStringLiteral("port I/O error");
    case Status::ProtocolError:
        return QStringLiteral("adapter protocol error");
    case Status::PortNotAvailable:
        return QStringLiteral("port not available");
    case Status::NotAvailable:
        return QStringLiteral("adapter type not available");
    case Status::NotSupported:
        return QStringLiteral("not supported by the adapter");
    case Status::BadHandle:
        return QStringLiteral("no such session");
    case Status::NotOpen:
        return QStringLiteral("session closed");
    case Status::WrongThread:
        return QStringLiteral("session used from another thread");
    case Status::InvalidArgument:
        return QStringLiteral("invalid argument");
    }
    return QStringLiteral("unknown status");
}

bool isAdapterFailure(Status status) {
    switch (status) {
    case Status::Timeout:
    case Status::IoError:
    case Status::ProtocolError:
    case Status::PortNotAvailable:
    case Status::NotAvailable:
    case Status::NotOpen:
        return true;
    default:
        return false;
    }
}

} // namespace onewire
