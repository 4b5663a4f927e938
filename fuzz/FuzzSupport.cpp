#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void quietLogging() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
}

namespace {
QTemporaryDir& scratch() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvalis-fuzz-XXXXXX"));
    return dir;
}
} // namespace

QString scratchFolder() {
    if (!scratch().isValid())
        fail("no scratch folder");
    return scratch().path();
}

void clearScratchFolder() {
    QDir dir(scratchFolder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir(dir.filePath(name)).removeRecursively();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void DiscardingSink::showMessage(const QString& text, MessageIcon icon) {
    Q_UNUSED(text);
    Q_UNUSED(icon);
    ++count;
}

} // namespace fuzz
