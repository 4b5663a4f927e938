#include "OneWireSession.h"

#include "OneWireLog.h"
#include "sim/SimClock.h"

#include <mutex>

namespace onewire {

namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const SimClock>& sessionClock() {
    static std::shared_ptr<const SimClock> clock;
    return clock;
}
} // namespace

void setSessionClock(std::shared_ptr<const SimClock> clock) {
    std::lock_guard lock(clockMutex());
    sessionClock() = std::move(clock);
}

OneWireSession::OneWireSession(std::unique_ptr<BusMaster> master, std::shared_ptr<const SimClock> clock)
    : m_master(std::move(master))
    , m_clock(std::move(clock)) {
    if (!m_clock) {
        std::lock_guard lock(clockMutex());
        m_clock = sessionClock();
    }
    if (!m_clock)
        m_clock = std::make_shared<SteadyClock>();
}

OneWireSession::~OneWireSession() {
    close();
}

Status OneWireSession::open() {
    const Status st = m_master->open();
    m_open = st == Status::Done;
    m_lost = false;
    return st;
}

void OneWireSession::close() {
    if (!m_open)
        return;
    if (!m_lost)
        m_master->close();
    m_open = false;
    m_lost = false;
    clearLevel();
}

void OneWireSession::clearLevel() {
    m_primed = false;
    m_level = Level::Normal;
}

Status OneWireSession::usable() {
    if (!m_open)
        return Status::NotOpen;
    if (!m_lost)
        return Status::Done;
    const std::int64_t now = m_clock->nowUs();
    if (now - m_lastAttemptUs < ReopenIntervalUs)
        return Status::IoError;
    m_lastAttemptUs = now;
    Status st = m_master->open();
    if (st == Status::Done) {
        st = m_master->setup();
        if (st != Status::Done)
            m_master->close();
    }
    if (st != Status::Done) {
        qCDebug(lcOneWire) << "adapter still gone:" << m_master->description() << statusText(st);
        return Status::IoError;
    }
    qCInfo(lcOneWire) << "adapter back:" << m_master->description();
    m_lost = false;
    m_linkEvents.push_back(LinkEvent::Back);
    return Status::Done;
}

Status OneWireSession::watch(Status st) {
    // NotOpen from an adapter the session holds open means its port closed under it.
    if (m_open && !m_lost && (st == Status::IoError || st == Status::NotOpen)) {
        qCInfo(lcOneWire) << "adapter lost:" << m_master->description();
        m_master->close();
        m_lost = true;
        m_lastAttemptUs = m_clock->nowUs();
        m_linkEvents.push_back(LinkEvent::Lost);
        clearLevel();
        return Status::IoError;
    }
    return st;
}

Status OneWireSession::setup() {
    if (const Status st = usable(); st != Status::Done)
        return st;
    clearLevel();
    return watch(m_master->setup());
}

Status OneWireSession::touchReset() {
    if (const Status st = usable(); st != Status::Done)
        return st;
    clearLevel();
    return watch(m_master->reset());
}

Status OneWireSession::access() {
    if (!m_selected)
        return m_open ? Status::InvalidArgument : Status::NotOpen;
    if (const Status st = usable(); st != Status::Done)
        return st;
    clearLevel();
    Transaction t;
    t.select = Select::Match;
    t.rom = *m_selected;
    return watch(m_master->transaction(t).status);
}

ByteResult OneWireSession::touchByte(std::uint8_t byte) {
    if (const Status st = usable(); st != Status::Done)
        return {st, 0};
    if (m_primed) {
        m_primed = false;
        ByteResult r = m_master->touchByteStrongPullup(byte);
        r.status = watch(r.status);
        m_level = r.status == Status::Done ? Level::StrongPullup : Level::Normal;
        return r;
    }
    m_level = Level::Normal;
    ByteResult r = m_master->touchByte(byte);
    r.status = watch(r.status);
    return r;
}

Status OneWireSession::strongPullupNow() {
    if (const Status st = usable(); st != Status::Done)
        return st;
    m_primed = false;
    const Status st = watch(m_master->startStrongPullup());
    if (st == Status::Done)
        m_level = Level::StrongPullup;
    return st;
}

Status OneWireSession::primeStrongPullupAfterNextByte() {
    if (!m_open)
        return Status::NotOpen;
    if (!m_master->hasStrongPullup())
        return Status::NotSupported;
    m_primed = true;
    return Status::Done;
}

Status OneWireSession::normalLevel() {
    if (!m_open)
        return Status::NotOpen;
    clearLevel();
    // A lost adapter has no pull-up to end; its port was closed with it.
    if (m_lost)
        return Status::Done;
    return watch(m_master->endStrongPullup());
}

Status OneWireSession::familySearchSetup(std::uint8_t family) {
    if (!m_open)
        return Status::NotOpen;
    m_search.setupFamily(family);
    return Status::Done;
}

Status OneWireSession::next() {
    if (const Status st = usable(); st != Status::Done)
        return st;
    clearLevel();
    const SearchStep step = m_search.next(*m_master);
    if (step.status == Status::Done) {
        m_found = true;
        qCDebug(lcOneWire) << "found" << step.rom.toHex();
    }
    return watch(step.status);
}

TransactionResult OneWireSession::block(Select select, const QByteArray& data, bool strongPullupAfter) {
    if (select == Select::Match && !m_selected)
        return {m_open ? Status::InvalidArgument : Status::NotOpen, {}};
    if (const Status st = usable(); st != Status::Done)
        return {st, {}};
    m_primed = false;
    Transaction t;
    t.select = select;
    if (m_selected)
        t.rom = *m_selected;
    t.data = data;
    t.strongPullupAfter = strongPullupAfter;
    TransactionResult r = m_master->transaction(t);
    r.status = watch(r.status);
    const bool powered = strongPullupAfter && m_master->hasStrongPullup();
    m_level = r.status == Status::Done && powered ? Level::StrongPullup : Level::Normal;
    return r;
}

std::vector<TransactionResult> OneWireSession::blocks(const std::vector<Transaction>& list) {
    if (const Status st = usable(); st != Status::Done)
        return std::vector<TransactionResult>(list.size(), TransactionResult{st, {}});
    m_primed = false;
    std::vector<TransactionResult> results = m_master->transactions(list);
    // One failure of the adapter is one loss, however many transactions it ended.
    for (TransactionResult& r : results) {
        if (isAdapterFailure(r.status)) {
            const Status st = watch(r.status);
            for (TransactionResult& rest : results) {
                if (isAdapterFailure(rest.status))
                    rest.status = st;
            }
            break;
        }
    }
    for (auto t = list.rbegin(); t != list.rend(); ++t) {
        if (t->select == Select::Match) {
            m_selected = t->rom;
            break;
        }
    }
    const bool powered = !list.empty() && list.back().strongPullupAfter && m_master->hasStrongPullup();
    m_level =
        !results.empty() && results.back().status == Status::Done && powered ? Level::StrongPullup : Level::Normal;
    return results;
}

} // namespace onewire
