#include "AtomicFile.h"

#include "CoreLog.h"

#include <QSaveFile>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const char* what) {
        qCWarning(lcCore) << what << path << file.errorString();
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail("cannot write");
    // A buffered tail that fails to reach the disk must count as a failed write too: QSaveFile::commit() does
    // not report it (seen with Qt 6.4), so flush before committing.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        fail("cannot write");
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail("cannot replace");
    return true;
}

} // namespace AtomicFile
