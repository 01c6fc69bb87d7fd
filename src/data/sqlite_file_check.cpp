#include "data/sqlite_file_check.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
QString folderOf(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// Asked with the effective (file-system) identity, as the open itself will be.
bool writableFolder(const QString& folder)
{
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString diskFull(const QString& path)
{
    return QStringLiteral("数据库所在的磁盘已满 (%1), 无法打开数据库。请先在这块磁盘上腾出空间, 再重新登录。")
        .arg(folderOf(path));
}
} // namespace

qint64 freeBytesBeside(const QString& path)
{
    struct statvfs info;
    if (statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

QString sqliteFileProblem(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = folderOf(path);
    if (!QFileInfo(file.absolutePath()).isDir())
        return QStringLiteral("数据库所在的文件夹 %1 不存在。请检查数据库位置是否写对, "
                              "网络文件夹是否已连接。")
            .arg(folder);
    if (!file.exists())
        return QStringLiteral("数据库文件 %1 不存在。请检查数据库位置是否写对, 或用 carrental-db create "
                              "新建一个数据库。")
            .arg(QDir::toNativeSeparators(path));
    if (!file.isFile())
        return QStringLiteral("%1 不是一个文件, 不能当作数据库打开。").arg(QDir::toNativeSeparators(path));
    if (!writableFolder(file.absolutePath()))
        return QStringLiteral("数据库所在的文件夹 %1 不允许写入 (数据库要在同一文件夹里写它的日志文件)。"
                              "请让这个文件夹可写, 或把数据库移到一个可写的文件夹。")
            .arg(folder);
    const qint64 free = freeBytesBeside(path);
    if (free >= 0 && free < kDiskFullBelowBytes)
        return diskFull(path);
    return QString();
}

QString sqliteOpenFailure(const QString& path, const DbError& error)
{
    switch (error.cause()) {
    case DbError::Cause::DiskFull:
        return diskFull(path);
    case DbError::Cause::ReadOnly:
        return QStringLiteral("数据库 %1 不能写入 (%2)。请检查这个文件和它所在文件夹的写权限。")
            .arg(QDir::toNativeSeparators(path), error.message());
    case DbError::Cause::CannotOpen:
    case DbError::Cause::InputOutput: {
        const qint64 free = freeBytesBeside(path);
        if (free >= 0 && free < kDiskFullBelowBytes)
            return diskFull(path);
        return QStringLiteral("无法读写数据库文件 %1 (%2)。请检查磁盘和网络文件夹是否正常。")
            .arg(QDir::toNativeSeparators(path), error.message());
    }
    case DbError::Cause::Other:
    case DbError::Cause::Conflict:
    case DbError::Cause::ServerGone:
    case DbError::Cause::CommitInDoubt:
        break;
    }
    return QString();
}

QString readOnlyDatabaseNotice(const QString& path)
{
    return QStringLiteral("数据库文件 %1 是只读的: 可以查看数据, 但不能保存任何修改。\r\n"
                          "要修改数据, 请让这个文件可写 (检查文件权限), 然后重新登录。")
        .arg(QDir::toNativeSeparators(path));
}

QString sqliteStorageAdvice(int code)
{
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满, 操作没有完成。请在数据库所在的磁盘上腾出空间, 然后再试一次。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库不能写入, 操作没有完成。请检查数据库文件和它所在文件夹的写权限。");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错, 操作没有完成。请检查磁盘和网络文件夹是否正常, 然后再试一次。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件。请检查数据库位置、文件权限和网络文件夹是否正常。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被另一个工作站占用, 等了 15 秒仍未释放。请稍后再试一次。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏。请不要再写入它, 先用 carrental-db check 检查, 再用备份恢复 "
                              "(carrental-db restore)。");
    default:
        return QString();
    }
}
