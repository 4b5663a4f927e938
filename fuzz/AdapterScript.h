#pragma once

#include "BusMaster.h"
#include "ds2490/UsbTransport.h"
#include "serial/MemorySerialPort.h"
#include "serial/SerialPeer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace onewire {
class SimulatedLine;
}

// Drives an adapter's bus master through a run of operations while the adapter's answers come from a script.
// Operations and their parameters are bytes taken from the end of the input, the adapter's answers from its
// start (libFuzzer's FuzzedDataProvider layout), so that a mutation of one rarely shifts the other.
//
// Seeds are recorded, not written by hand: the same operations run against the adapter's emulator on a
// simulated line, and the recording script writes down what the emulator answered, in the layout the fuzzing
// script reads.
namespace fuzz {

class Script {
public:
    virtual ~Script();
    // Whether another operation may start.
    virtual bool more() = 0;
    // An operation, a parameter, or the length or result of an answer.
    virtual std::uint8_t byte() = 0;
    // Up to count bytes of an answer.
    virtual QByteArray answer(std::size_t count) = 0;
};

// Reads an input; at most maxOperations operations so that one input never runs for long.
std::unique_ptr<Script> readingScript(const std::uint8_t* data, std::size_t size, int maxOperations = 48);

// Plays a fixed program of operations and parameters and keeps what the emulator answered.
class RecordingScript : public Script {
public:
    explicit RecordingScript(std::vector<std::uint8_t> program);
    bool more() override { return !m_program.empty(); }
    std::uint8_t byte() override;
    QByteArray answer(std::size_t count) override;
    // A byte the emulator decided (an answer's length, a transfer's result).
    void recordByte(std::uint8_t b) { m_back.push_back(b); }
    void recordAnswer(const QByteArray& bytes) { m_front += bytes; }
    // The input that makes readingScript() replay this run.
    QByteArray input() const;

private:
    std::deque<std::uint8_t> m_program;
    std::vector<std::uint8_t> m_back;
    QByteArray m_front;
};

// A serial peer that answers what the script says, whatever it was sent.
class ScriptedPeer : public onewire::SerialPeer {
public:
    explicit ScriptedPeer(Script& script)
        : m_script(script) {}
    QByteArray receive(const QByteArray& bytes, int baudRate) override;

private:
    Script& m_script;
};

// Records an emulator's answers into a recording script.
class RecordingPeer : public onewire::SerialPeer {
public:
    RecordingPeer(std::shared_ptr<onewire::SerialPeer> emulator, RecordingScript& script)
        : m_emulator(std::move(emulator))
        , m_script(script) {}
    QByteArray receive(const QByteArray& bytes, int baudRate) override;
    void breakReceived() override { m_emulator->breakReceived(); }

private:
    std::shared_ptr<onewire::SerialPeer> m_emulator;
    RecordingScript& m_script;
};

// A USB transport whose results and data come from the script: a result byte below 200 is Ok.
class ScriptedUsb : public onewire::UsbTransport {
public:
    explicit ScriptedUsb(Script& script)
        : m_script(script) {}
    QString name() const override { return QStringLiteral("script"); }
    onewire::UsbResult open(int index) override;
    void close() override {}
    onewire::UsbResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index) override;
    onewire::UsbResult bulkOut(std::uint8_t endpoint, const QByteArray& data) override;
    onewire::UsbResult bulkIn(std::uint8_t endpoint, int length, QByteArray* data) override;
    onewire::UsbResult interruptIn(std::uint8_t endpoint, int length, QByteArray* data) override;

private:
    onewire::UsbResult result();
    onewire::UsbResult dataIn(int length, QByteArray* data);
    Script& m_script;
};

// Records a transport's (the emulator's) results and data into a recording script.
class RecordingUsb : public onewire::UsbTransport {
public:
    RecordingUsb(std::unique_ptr<onewire::UsbTransport> emulator, RecordingScript& script)
        : m_emulator(std::move(emulator))
        , m_script(script) {}
    QString name() const override { return QStringLiteral("recording"); }
    onewire::UsbResult open(int index) override;
    void close() override { m_emulator->close(); }
    onewire::UsbResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index) override;
    onewire::UsbResult bulkOut(std::uint8_t endpoint, const QByteArray& data) override;
    onewire::UsbResult bulkIn(std::uint8_t endpoint, int length, QByteArray* data) override;
    onewire::UsbResult interruptIn(std::uint8_t endpoint, int length, QByteArray* data) override;

private:
    onewire::UsbResult record(onewire::UsbResult result);
    onewire::UsbResult recordData(onewire::UsbResult result, const QByteArray& data);
    std::unique_ptr<onewire::UsbTransport> m_emulator;
    RecordingScript& m_script;
};

// Opens and sets up the master, runs the script's operations and closes it; checks what every adapter
// promises whatever its peer answers (a finished transaction reads as many bytes as it sent, a block keeps
// its size).
void runOperations(onewire::BusMaster& master, Script& script);

// Seed programs: a short one and one that runs every operation.
std::vector<std::vector<std::uint8_t>> seedPrograms();

// Records every seed program against the master makeMaster builds around the recording script and writes the
// inputs as folder/seed-<n>. Returns 0, or 1 when a file could not be written.
int recordSeeds(const char* folder,
                const std::function<std::unique_ptr<onewire::BusMaster>(RecordingScript&)>& makeMaster);

// The two entry points of an adapter's target. initializeAdapterTarget quiets logging and, with
// ORVALIS_FUZZ_RECORD=<folder>, records the seeds into that folder against the master makeMaster builds around
// the adapter's emulator on the default simulated line, then exits. runAdapterInput runs one input against the
// master makeMaster builds around the input's script.
using RecordingMasterFactory = std::function<std::unique_ptr<onewire::BusMaster>(
    const std::shared_ptr<onewire::SimulatedLine>& line, RecordingScript& script)>;
using ScriptedMasterFactory = std::function<std::unique_ptr<onewire::BusMaster>(Script& script)>;
int initializeAdapterTarget(const RecordingMasterFactory& makeMaster);
int runAdapterInput(const std::uint8_t* data, std::size_t size, const ScriptedMasterFactory& makeMaster);

// The same for an adapter on a serial port: Master on a port in memory, answered by Emulator or by the script.
template <class Master, class Emulator>
int initializeSerialTarget() {
    return initializeAdapterTarget([](const std::shared_ptr<onewire::SimulatedLine>& line,
                                      RecordingScript& script) -> std::unique_ptr<onewire::BusMaster> {
        auto peer = std::make_shared<RecordingPeer>(std::make_shared<Emulator>(line), script);
        return std::make_unique<Master>(std::make_unique<onewire::MemorySerialPort>(peer));
    });
}

template <class Master>
int runSerialInput(const std::uint8_t* data, std::size_t size) {
    return runAdapterInput(data, size, [](Script& script) -> std::unique_ptr<onewire::BusMaster> {
        return std::make_unique<Master>(
            std::make_unique<onewire::MemorySerialPort>(std::make_shared<ScriptedPeer>(script)));
    });
}

} // namespace fuzz
