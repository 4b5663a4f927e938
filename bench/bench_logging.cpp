#include "EventList.h"
#include "FileErrorLog.h"
#include "LogFileWriter.h"
#include "LogStamp.h"
#include "RetryScheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// What one data-log write costs the UI thread: a plain append, and a write that trims a file at the default
// limit of 1 MiB (read and rewrite of the whole file).
class BenchLogging : public QObject {
    Q_OBJECT
private slots:
    void append();
    void trimAtDefaultLimit();
};

namespace {

class NoRetries : public RetryScheduler {
public:
    void callLater(int, std::function<void()>) override {}
    void wait(int) override {}
};

const QByteArray kLine = QByteArray(300, '1') + "\r\n";
constexpr qint64 kLimit = 1048576;

} // namespace

void BenchLogging::append() {
    QTemporaryDir dir;
    LogStamp stamp;
    EventList events(stamp);
    FileErrorLog errors(events, dir.path());
    LogFileWriter writer(errors, dir.path(), std::make_unique<NoRetries>());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("orvalis.log"));
    QBENCHMARK {
        writer.write({LogWrite::Kind::DataLog, path, dir.path(), kLine, 0});
    }
}

void BenchLogging::trimAtDefaultLimit() {
    QTemporaryDir dir;
    LogStamp stamp;
    EventList events(stamp);
    FileErrorLog errors(events, dir.path());
    LogFileWriter writer(errors, dir.path(), std::make_unique<NoRetries>());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("orvalis.log"));
    QByteArray full;
    while (full.size() + kLine.size() <= kLimit + kLimit / 1000)
        full += kLine;
    QBENCHMARK {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(full) != full.size())
            QFAIL("cannot prepare the file");
        f.close();
        writer.write({LogWrite::Kind::DataLog, path, dir.path(), kLine, kLimit});
    }
}

QTEST_GUILESS_MAIN(BenchLogging)
#include "bench_logging.moc"
