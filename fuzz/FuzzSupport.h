#pragma once

#include "MessageSink.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: quiet logging, a scratch folder of its own and a sink for the messages a
// reader would show.
namespace fuzz {

// Drops debug, info and warning output: millions of runs would spend their time writing it.
void quietLogging();

// A folder private to this process, made once and removed at exit. Targets that read files write the input
// there; clearScratchFolder() empties it before each run so that no run sees what an earlier one left.
QString scratchFolder();
void clearScratchFolder();
bool writeFile(const QString& path, const QByteArray& bytes);

QByteArray bytesOf(const std::uint8_t* data, std::size_t size);

// Stops the run the way libFuzzer reports a crash, with what went wrong.
[[noreturn]] void fail(const char* what);

class DiscardingSink : public MessageSink {
public:
    void showMessage(const QString& text, MessageIcon icon) override;
    int count = 0;
};

} // namespace fuzz
