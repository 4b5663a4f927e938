#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file through a temporary file beside it and renames it over the target, so a failed or
// interrupted write leaves the previous file whole. On failure, error (when given) gets the reason.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace AtomicFile
