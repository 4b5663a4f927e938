#include "Tmex.h"

#include "AdapterFactory.h"
#include "OneWireLog.h"
#include "OneWireSession.h"

#include <QThread>

#include <map>
#include <memory>
#include <mutex>

using onewire::OneWireSession;
using onewire::Status;

namespace {

struct SessionEntry {
    std::unique_ptr<OneWireSession> session;
    QString portKey;
    QThread* owner = nullptr;
    std::mutex busy; // one call at a time, even when a caller breaks the thread rule
};

class Registry {
public:
    std::mutex mutex;
    std::map<TMHandle, std::shared_ptr<SessionEntry>> sessions;
    TMHandle nextHandle = 1;

    bool portInUse(const QString& key) {
        for (const auto& [handle, entry] : sessions) {
            if (entry->portKey == key)
                return true;
        }
        return false;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

// The session of a handle, locked for the caller, or the reason there is none.
class SessionAccess {
public:
    explicit SessionAccess(TMHandle handle) {
        {
            std::lock_guard lock(registry().mutex);
            const auto it = registry().sessions.find(handle);
            if (it == registry().sessions.end()) {
                m_status = Status::BadHandle;
                return;
            }
            m_entry = it->second;
        }
        if (m_entry->owner != QThread::currentThread()) {
            qCWarning(lcOneWire) << "session" << handle << "used from a thread other than its own";
            m_status = Status::WrongThread;
            m_entry.reset();
            return;
        }
        m_lock = std::unique_lock(m_entry->busy);
        m_status = Status::Done;
    }
    Status status() const { return m_status; }
    OneWireSession& operator*() const { return *m_entry->session; }
    OneWireSession* operator->() const { return m_entry->session.get(); }

private:
    std::shared_ptr<SessionEntry> m_entry;
    std::unique_lock<std::mutex> m_lock;
    Status m_status = Status::BadHandle;
};

} // namespace

std::int32_t TMStartResult::code() const {
    switch (status) {
    case Status::Done:
        return handle;
    case Status::NotAvailable:
        return TMCode::DriverNotFound;
    default:
        return TMCode::PortNotAvailable;
    }
}

TMStartResult TMExtendedStartSession(std::int16_t port, std::int16_t portType, const TMSessionOptions& options) {
    const onewire::AdapterTarget target = onewire::resolveAdapter(port, portType, options.portDevice);
    if (target.status != Status::Done) {
        qCDebug(lcOneWire) << "start session: port" << port << "type" << portType << ":"
                           << onewire::statusText(target.status);
        return {target.status, 0};
    }
    {
        std::lock_guard lock(registry().mutex);
        if (registry().portInUse(target.portKey)) {
            qCDebug(lcOneWire) << "start session:" << target.portKey << "is in use";
            return {Status::PortNotAvailable, 0};
        }
    }
    auto entry = std::make_shared<SessionEntry>();
    entry->session = std::make_unique<OneWireSession>(onewire::createAdapter(target));
    entry->portKey = target.portKey;
    entry->owner = QThread::currentThread();
    const Status st = entry->session->open();
    if (st != Status::Done) {
        qCDebug(lcOneWire) << "start session:" << target.portKey << ":" << onewire::statusText(st);
        return {st == Status::NotAvailable ? st : Status::PortNotAvailable, 0};
    }
    std::lock_guard lock(registry().mutex);
    if (registry().portInUse(target.portKey))
        return {Status::PortNotAvailable, 0};
    const TMHandle handle = registry().nextHandle++;
    registry().sessions[handle] = entry;
    qCDebug(lcOneWire) << "session" << handle << "on" << entry->session->master().description();
    return {Status::Done, handle};
}

TMSetupResult TMSetup(TMHandle session) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return TMSetupResult::Failed;
    const Status adapter = s->setup();
    TMSetupResult result = TMSetupResult::Failed;
    switch (adapter) {
    case Status::Done:
        switch (s->touchReset()) {
        case Status::Done:
        case Status::NoPresence:
            result = TMSetupResult::Ready;
            break;
        case Status::ShortCircuit:
            result = TMSetupResult::ShortCircuit;
            break;
        case Status::Timeout:
        case Status::ProtocolError:
            result = TMSetupResult::NoNetwork;
            break;
        default:
            result = TMSetupResult::Failed;
            break;
        }
        break;
    case Status::Timeout:
    case Status::ProtocolError:
        result = TMSetupResult::NoNetwork;
        break;
    case Status::NotSupported:
        result = TMSetupResult::NotSupported;
        break;
    default:
        result = TMSetupResult::Failed;
        break;
    }
    qCDebug(lcOneWire) << "setup of session" << session << ":" << static_cast<int>(result);
    return result;
}

Status TMClose(TMHandle session) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return s.status();
    s->close();
    return Status::Done;
}

Status TMEndSession(TMHandle session) {
    std::shared_ptr<SessionEntry> entry;
    {
        std::lock_guard lock(registry().mutex);
        const auto it = registry().sessions.find(session);
        if (it == registry().sessions.end())
            return Status::BadHandle;
        if (it->second->owner != QThread::currentThread()) {
            qCWarning(lcOneWire) << "session" << session << "ended from a thread other than its own";
            return Status::WrongThread;
        }
        entry = it->second;
        registry().sessions.erase(it);
    }
    std::lock_guard busy(entry->busy);
    entry->session->close();
    qCDebug(lcOneWire) << "session" << session << "ended";
    return Status::Done;
}

Status TMRom(TMHandle session, std::int32_t state, std::span<std::int16_t> rom) {
    Q_UNUSED(state);
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return s.status();
    if (rom.size() < 8)
        return Status::InvalidArgument;
    if (rom[0] == 0) {
        s->foundRom().toInt16(rom);
        return s->hasFoundRom() ? Status::Done : Status::NoPresence;
    }
    const std::optional<onewire::RomCode> code = onewire::RomCode::fromInt16(rom);
    if (!code)
        return Status::InvalidArgument;
    s->selectRom(*code);
    return Status::Done;
}

Status TMAccess(TMHandle session, std::int32_t state) {
    Q_UNUSED(state);
    SessionAccess s(session);
    return s.status() != Status::Done ? s.status() : s->access();
}

Status TMTouchReset(TMHandle session) {
    SessionAccess s(session);
    return s.status() != Status::Done ? s.status() : s->touchReset();
}

TMByteResult TMTouchByte(TMHandle session, std::int16_t byte) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return {s.status(), 0};
    if (byte < 0 || byte > 255)
        return {Status::InvalidArgument, 0};
    const onewire::ByteResult r = s->touchByte(static_cast<std::uint8_t>(byte));
    return {r.status, r.value};
}

TMLevelResult TMOneWireLevel(TMHandle session, std::int16_t operation, std::int16_t level, std::int16_t primed) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return {s.status(), 0};
    if (operation == 0)
        return {Status::Done, static_cast<std::int16_t>(s->level())};
    if (operation != 1)
        return {Status::InvalidArgument, static_cast<std::int16_t>(s->level())};
    Status st = Status::NotSupported;
    if (level == 0)
        st = s->normalLevel();
    else if (level == 1 && primed == 0)
        st = s->strongPullupNow();
    else if (level == 1 && primed == 2)
        st = s->primeStrongPullupAfterNextByte();
    // A pull-up after the next bit, a break and a programming pulse are not offered.
    return {st, static_cast<std::int16_t>(s->level())};
}

Status TMFamilySearchSetup(TMHandle session, std::int32_t state, std::int16_t family) {
    Q_UNUSED(state);
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return s.status();
    if (family < 0 || family > 255)
        return Status::InvalidArgument;
    return s->familySearchSetup(static_cast<std::uint8_t>(family));
}

Status TMNext(TMHandle session, std::int32_t state) {
    Q_UNUSED(state);
    SessionAccess s(session);
    return s.status() != Status::Done ? s.status() : s->next();
}

TMBlockResult TMBlock(TMHandle session, onewire::Select select, const QByteArray& send, bool strongPullupAfter) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return {s.status(), {}};
    const onewire::TransactionResult r = s->block(select, send, strongPullupAfter);
    return {r.status, r.received};
}

std::vector<TMBlockResult> TMBlocks(TMHandle session, const std::vector<TMBlockRequest>& requests) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return std::vector<TMBlockResult>(requests.size(), TMBlockResult{s.status(), {}});
    std::vector<onewire::Transaction> list;
    list.reserve(requests.size());
    for (const TMBlockRequest& r : requests)
        list.push_back({r.select, r.rom, r.send, r.strongPullupAfter});
    std::vector<TMBlockResult> results;
    results.reserve(requests.size());
    for (onewire::TransactionResult& r : s->blocks(list))
        results.push_back({r.status, std::move(r.received)});
    return results;
}

std::vector<TMAdapterEvent> TMTakeAdapterEvents(TMHandle session) {
    SessionAccess s(session);
    if (s.status() != Status::Done)
        return {};
    std::vector<TMAdapterEvent> events;
    for (const OneWireSession::LinkEvent e : s->takeLinkEvents())
        events.push_back(e == OneWireSession::LinkEvent::Lost ? TMAdapterEvent::Lost : TMAdapterEvent::Back);
    return events;
}

QString Get_Version() {
    return QStringLiteral("Orvalis 1-Wire driver " ORVALIS_VERSION);
}

TMVersionResult TMGetTypeVersion(std::int16_t portType) {
    switch (portType) {
    case onewire::PortType::DS9097E:
        return {Status::Done, QStringLiteral("DS9097E (passive serial adapter) " ORVALIS_VERSION)};
    case onewire::PortType::DS9097U:
        return {Status::Done, QStringLiteral("DS9097U (DS2480B serial line driver) " ORVALIS_VERSION)};
    case onewire::PortType::DS9490:
        return {Status::Done, QStringLiteral("DS9490 (DS2490 USB bridge) " ORVALIS_VERSION)};
    case onewire::PortType::Simulated:
        return {Status::Done, QStringLiteral("Simulated 1-Wire line " ORVALIS_VERSION)};
    default:
        return {Status::NotAvailable, {}};
    }
}
