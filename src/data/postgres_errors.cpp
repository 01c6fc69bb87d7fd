#include "data/postgres_errors.h"

namespace pg {

QString serverAdvice(const QString& state)
{
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘已满, 操作没有完成。请让服务器管理员腾出空间, 然后再试一次。");
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("数据库服务器资源不足 (内存或连接数), 操作没有完成。请稍后再试, 或请服务器管理员检查。");
    if (state == QLatin1String("58030"))
        return QStringLiteral("数据库服务器读写磁盘出错, 操作没有完成。请让服务器管理员检查服务器的磁盘。");
    if (state == QLatin1String("42501"))
        return QStringLiteral("本工作站的数据库角色没有这项权限, 操作没有完成。请让服务器管理员检查角色设置 "
                              "(见 docs/shared-database.md)。");
    return QString();
}

} // namespace pg
