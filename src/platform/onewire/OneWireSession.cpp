#include "OneWireSession.h"

#include "OneWireLog.h"

namespace onewire {

OneWireSession::OneWireSession(std::unique_ptr<BusMaster> master)
    : m_master(std::move(master)) {}

OneWireSession::~OneWireSession() {
    close();
}

Status OneWireSession::open() {
    const Status st = m_master->open();
    m_open = st == Status::Done;
    return st;
}

void OneWireSession::close() {
    if (!m_open)
        return;
    m_master->close();
    m_open = false;
    m_primed = false;
    m_level = Level::Normal;
}

Status OneWireSession::setup() {
    if (!m_open)
        return Status::NotOpen;
    m_level = Level::Normal;
    m_primed = false;
    return m_master->setup();
}

Status OneWireSession::touchReset() {
    if (!m_open)
        return Status::NotOpen;
    m_level = Level::Normal;
    m_primed = false;
    return m_master->reset();
}

Status OneWireSession::access() {
    if (!m_open)
        return Status::NotOpen;
    if (!m_selected)
        return Status::InvalidArgument;
    m_level = Level::Normal;
    m_primed = false;
    Transaction t;
    t.select = Select::Match;
    t.rom = *m_selected;
    return m_master->transaction(t).status;
}

ByteResult OneWireSession::touchByte(std::uint8_t byte) {
    if (!m_open)
        return {Status::NotOpen, 0};
    if (m_primed) {
        m_primed = false;
        const ByteResult r = m_master->touchByteStrongPullup(byte);
        m_level = r.status == Status::Done ? Level::StrongPullup : Level::Normal;
        return r;
    }
    m_level = Level::Normal;
    return m_master->touchByte(byte);
}

Status OneWireSession::strongPullupNow() {
    if (!m_open)
        return Status::NotOpen;
    m_primed = false;
    const Status st = m_master->startStrongPullup();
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
    m_primed = false;
    m_level = Level::Normal;
    return m_master->endStrongPullup();
}

Status OneWireSession::familySearchSetup(std::uint8_t family) {
    if (!m_open)
        return Status::NotOpen;
    m_search.setupFamily(family);
    return Status::Done;
}

Status OneWireSession::next() {
    if (!m_open)
        return Status::NotOpen;
    m_level = Level::Normal;
    m_primed = false;
    const SearchStep step = m_search.next(*m_master);
    if (step.status == Status::Done) {
        m_found = true;
        qCDebug(lcOneWire) << "found" << step.rom.toHex();
    }
    return step.status;
}

TransactionResult OneWireSession::block(Select select, const QByteArray& data, bool strongPullupAfter) {
    if (!m_open)
        return {Status::NotOpen, {}};
    if (select == Select::Match && !m_selected)
        return {Status::InvalidArgument, {}};
    m_primed = false;
    Transaction t;
    t.select = select;
    if (m_selected)
        t.rom = *m_selected;
    t.data = data;
    t.strongPullupAfter = strongPullupAfter;
    const TransactionResult r = m_master->transaction(t);
    const bool powered = strongPullupAfter && m_master->hasStrongPullup();
    m_level = r.status == Status::Done && powered ? Level::StrongPullup : Level::Normal;
    return r;
}

} // namespace onewire
