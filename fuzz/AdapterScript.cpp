#include "AdapterScript.h"

#include "FuzzSupport.h"
#include "sim/LineConfig.h"

#include <QFile>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace fuzz {

using namespace onewire;

Script::~Script() = default;

namespace {

class ReadingScript : public Script {
public:
    ReadingScript(const std::uint8_t* data, std::size_t size, int maxOperations)
        : m_input(data, size)
        , m_operationsLeft(maxOperations) {}
    bool more() override { return m_input.remaining_bytes() > 0 && m_operationsLeft-- > 0; }
    std::uint8_t byte() override { return m_input.ConsumeIntegral<std::uint8_t>(); }
    QByteArray answer(std::size_t count) override {
        const std::vector<char> bytes = m_input.ConsumeBytes<char>(count);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

private:
    FuzzedDataProvider m_input;
    int m_operationsLeft;
};

// Results of a transfer other than Ok, by the script's result byte from 200 up.
constexpr UsbResult kFailures[] = {UsbResult::NotFound, UsbResult::AccessDenied, UsbResult::Busy,   UsbResult::NoDevice,
                                   UsbResult::Timeout,  UsbResult::Stall,        UsbResult::IoError};
constexpr std::uint8_t FirstFailure = 200;

std::uint8_t resultByte(UsbResult r) {
    for (std::size_t i = 0; i < std::size(kFailures); ++i) {
        if (kFailures[i] == r)
            return static_cast<std::uint8_t>(FirstFailure + i);
    }
    return 0;
}

// A ROM on the default simulated line: the seeds address a device that answers.
RomCode knownRom() {
    static const RomCode rom = LineConfig::defaultLine().sensors.front().rom;
    return rom;
}

} // namespace

std::unique_ptr<Script> readingScript(const std::uint8_t* data, std::size_t size, int maxOperations) {
    return std::make_unique<ReadingScript>(data, size, maxOperations);
}

RecordingScript::RecordingScript(std::vector<std::uint8_t> program)
    : m_program(program.begin(), program.end()) {}

std::uint8_t RecordingScript::byte() {
    const std::uint8_t b = m_program.empty() ? 0 : m_program.front();
    if (!m_program.empty())
        m_program.pop_front();
    m_back.push_back(b);
    return b;
}

QByteArray RecordingScript::answer(std::size_t count) {
    Q_UNUSED(count);
    fail("a recording takes its answers from the emulator");
}

QByteArray RecordingScript::input() const {
    QByteArray out = m_front;
    for (auto it = m_back.rbegin(); it != m_back.rend(); ++it)
        out.append(static_cast<char>(*it));
    return out;
}

QByteArray ScriptedPeer::receive(const QByteArray& bytes, int baudRate) {
    Q_UNUSED(bytes);
    Q_UNUSED(baudRate);
    return m_script.answer(m_script.byte());
}

QByteArray RecordingPeer::receive(const QByteArray& bytes, int baudRate) {
    const QByteArray answer = m_emulator->receive(bytes, baudRate).left(255);
    m_script.recordByte(static_cast<std::uint8_t>(answer.size()));
    m_script.recordAnswer(answer);
    return answer;
}

UsbResult ScriptedUsb::result() {
    const std::uint8_t b = m_script.byte();
    return b < FirstFailure ? UsbResult::Ok : kFailures[(b - FirstFailure) % std::size(kFailures)];
}

UsbResult ScriptedUsb::dataIn(int length, QByteArray* data) {
    const UsbResult r = result();
    data->clear();
    if (r != UsbResult::Ok)
        return r;
    *data = m_script.answer(std::min<std::size_t>(m_script.byte(), static_cast<std::size_t>(std::max(length, 0))));
    return r;
}

UsbResult ScriptedUsb::open(int index) {
    Q_UNUSED(index);
    return result();
}

UsbResult ScriptedUsb::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index) {
    Q_UNUSED(requestType);
    Q_UNUSED(request);
    Q_UNUSED(value);
    Q_UNUSED(index);
    return result();
}

UsbResult ScriptedUsb::bulkOut(std::uint8_t endpoint, const QByteArray& data) {
    Q_UNUSED(endpoint);
    Q_UNUSED(data);
    return result();
}

UsbResult ScriptedUsb::bulkIn(std::uint8_t endpoint, int length, QByteArray* data) {
    Q_UNUSED(endpoint);
    return dataIn(length, data);
}

UsbResult ScriptedUsb::interruptIn(std::uint8_t endpoint, int length, QByteArray* data) {
    Q_UNUSED(endpoint);
    return dataIn(length, data);
}

UsbResult RecordingUsb::record(UsbResult result) {
    m_script.recordByte(resultByte(result));
    return result;
}

UsbResult RecordingUsb::recordData(UsbResult result, const QByteArray& data) {
    record(result);
    if (result == UsbResult::Ok) {
        m_script.recordByte(static_cast<std::uint8_t>(std::min<qsizetype>(data.size(), 255)));
        m_script.recordAnswer(data.left(255));
    }
    return result;
}

UsbResult RecordingUsb::open(int index) {
    return record(m_emulator->open(index));
}

UsbResult RecordingUsb::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                std::uint16_t index) {
    return record(m_emulator->control(requestType, request, value, index));
}

UsbResult RecordingUsb::bulkOut(std::uint8_t endpoint, const QByteArray& data) {
    return record(m_emulator->bulkOut(endpoint, data));
}

UsbResult RecordingUsb::bulkIn(std::uint8_t endpoint, int length, QByteArray* data) {
    const UsbResult r = m_emulator->bulkIn(endpoint, length, data);
    return recordData(r, *data);
}

UsbResult RecordingUsb::interruptIn(std::uint8_t endpoint, int length, QByteArray* data) {
    const UsbResult r = m_emulator->interruptIn(endpoint, length, data);
    return recordData(r, *data);
}

namespace {

enum Operation : std::uint8_t {
    Reset,
    TouchBit,
    TouchByte,
    TouchBlock,
    SearchTriplet,
    SearchPass,
    ReadScratchpad,
    ConvertWithPullup,
    TouchBytePullup,
    StartPullup,
    EndPullup,
    Reopen,
    Setup,
    OperationCount
};

void checkTransaction(const Transaction& t, const TransactionResult& r) {
    if (r.status == Status::Done && r.received.size() != t.data.size())
        fail("a finished transaction read another count of bytes than it sent");
}

} // namespace

void runOperations(BusMaster& master, Script& script) {
    if (master.open() != Status::Done)
        return;
    master.setup();
    while (script.more()) {
        switch (script.byte() % OperationCount) {
        case Reset:
            master.reset();
            break;
        case TouchBit:
            master.touchBit(script.byte() & 1);
            break;
        case TouchByte:
            master.touchByte(script.byte());
            break;
        case TouchBlock: {
            QByteArray block(script.byte() % 40, '\xFF');
            const qsizetype size = block.size();
            if (master.touchBlock(block) == Status::Done && block.size() != size)
                fail("a block came back with another size");
            break;
        }
        case SearchTriplet:
            master.searchTriplet(script.byte() & 1);
            break;
        case SearchPass: {
            const std::uint8_t pattern = script.byte();
            master.searchPass(std::bitset<64>(pattern * 0x0101010101010101ULL), (pattern & 1) ? 0xEC : 0xF0);
            break;
        }
        case ReadScratchpad: {
            Transaction t;
            t.select = static_cast<Select>(script.byte() % 3);
            t.rom = knownRom();
            t.data = QByteArray(1, '\xBE') + QByteArray(9, '\xFF');
            checkTransaction(t, master.transaction(t));
            break;
        }
        case ConvertWithPullup: {
            Transaction t;
            t.select = static_cast<Select>(script.byte() % 3);
            t.rom = knownRom();
            t.data = QByteArray(1, '\x44');
            t.strongPullupAfter = true;
            checkTransaction(t, master.transaction(t));
            break;
        }
        case TouchBytePullup:
            master.touchByteStrongPullup(script.byte());
            break;
        case StartPullup:
            master.startStrongPullup();
            break;
        case EndPullup:
            master.endStrongPullup();
            break;
        case Reopen:
            master.close();
            if (master.open() == Status::Done)
                master.setup();
            break;
        case Setup:
            master.setup();
            break;
        default:
            break;
        }
    }
    master.close();
}

std::vector<std::vector<std::uint8_t>> seedPrograms() {
    return {
        {Reset, SearchPass, 0x00, ReadScratchpad, 2},
        {Reset,
         TouchBit,
         1,
         TouchByte,
         0xCC,
         TouchBlock,
         9,
         SearchTriplet,
         1,
         SearchPass,
         0x00,
         SearchPass,
         0xFF,
         ReadScratchpad,
         2,
         ReadScratchpad,
         1,
         ConvertWithPullup,
         2,
         EndPullup,
         TouchBytePullup,
         0x44,
         EndPullup,
         StartPullup,
         EndPullup,
         ReadScratchpad,
         0,
         Reopen,
         ReadScratchpad,
         2,
         Setup,
         Reset},
    };
}

int recordSeeds(const char* folder, const std::function<std::unique_ptr<BusMaster>(RecordingScript&)>& makeMaster) {
    int n = 0;
    for (const std::vector<std::uint8_t>& program : seedPrograms()) {
        RecordingScript script(program);
        {
            const std::unique_ptr<BusMaster> master = makeMaster(script);
            runOperations(*master, script);
        }
        if (!writeFile(QStringLiteral("%1/seed-%2").arg(QString::fromLocal8Bit(folder)).arg(++n), script.input()))
            return 1;
    }
    return 0;
}

int initializeAdapterTarget(const RecordingMasterFactory& makeMaster) {
    quietLogging();
    if (const char* folder = std::getenv("ORVALIS_FUZZ_RECORD")) {
        const std::shared_ptr<SimulatedLine> line = LineConfig::defaultLine().build(std::make_shared<ManualClock>(0));
        std::exit(recordSeeds(folder, [&](RecordingScript& script) { return makeMaster(line, script); }));
    }
    return 0;
}

int runAdapterInput(const std::uint8_t* data, std::size_t size, const ScriptedMasterFactory& makeMaster) {
    const std::unique_ptr<Script> script = readingScript(data, size);
    const std::unique_ptr<BusMaster> master = makeMaster(*script);
    runOperations(*master, *script);
    return 0;
}

} // namespace fuzz
