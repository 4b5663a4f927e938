#include "SmallDisk.h"

#include <QFile>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& path)
    : m_path(QFile::encodeName(path)) {
    m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=64k") == 0;
}

SmallDisk::~SmallDisk() {
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

bool SmallDisk::fill(const QString& file) {
    QFile filler(file);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Small blocks, so that the last one fills the disk to (nearly) its last byte.
    const QByteArray block(64, 'f');
    for (int i = 0; i < 100000; ++i) {
        if (filler.write(block) < block.size())
            return true;
    }
    return false;
}
