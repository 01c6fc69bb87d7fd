#include "data/sqlite_journal.h"

#include <QFileInfo>
#include <sys/vfs.h>

unsigned long fileSystemTypeOf(const QString& path)
{
    struct statfs info;
    const QByteArray dir = QFileInfo(path).absolutePath().toLocal8Bit();
    if (statfs(dir.constData(), &info) != 0)
        return 0;
    return static_cast<unsigned long>(info.f_type);
}

bool isNetworkFileSystemType(unsigned long type)
{
    switch (type) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and the like)
    case 0x01021997UL: // 9P (shared folders of virtual machines)
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
        return true;
    default:
        return false;
    }
}

const char* journalModeForFileSystem(unsigned long type)
{
    return isNetworkFileSystemType(type) ? "DELETE" : "WAL";
}

QByteArray journalModePragma(const QString& path)
{
    return QByteArrayLiteral("PRAGMA journal_mode=") + journalModeForFileSystem(fileSystemTypeOf(path));
}
