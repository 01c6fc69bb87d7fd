#include "data/postgres_errors.h"

#include "data/storage_failure.h"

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
    if (state.startsWith(QLatin1String("08")))
        return connectionLostAdvice();
    if (state == QLatin1String("25006"))
        return QStringLiteral("数据库服务器刚刚变为只读 (正在切换到备用服务器), 操作没有完成。请再试一次。");
    if (state.startsWith(QLatin1String("57P")))
        return QStringLiteral("数据库服务器正在关闭或重新启动, 操作没有完成。请稍等片刻, 然后再试一次。");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("要改的记录正被另一个工作站占用, 等了 15 秒仍未释放, 操作没有完成。请稍后再试一次。");
    if (state == QLatin1String("57014"))
        return QStringLiteral("操作等得太久, 已被取消。请再试一次; 如果一再如此, 请让服务器管理员检查服务器。");
    if (state.startsWith(QLatin1String("23")) || state.startsWith(QLatin1String("P0")))
        return QString::fromUtf8(kRuleFailureAdvice);
    if (state.startsWith(QLatin1String("28")))
        return QStringLiteral("数据库服务器拒绝了登录。请检查数据库位置中的用户名和 ~/.pgpass 中的密码。");
    if (state == QLatin1String("3D000"))
        return QStringLiteral("服务器上没有这个数据库。请检查数据库位置中的数据库名。");
    if (state == QLatin1String("42P01") || state == QLatin1String("42703"))
        return QStringLiteral("数据库里缺少本程序需要的表或列。请先备份, 再用 carrental-db check 检查、carrental-db "
                              "upgrade 升级。");
    return QString();
}

bool serverGoing(const QString& state)
{
    return state == QLatin1String("25006") || state.startsWith(QLatin1String("57P")) ||
           state.startsWith(QLatin1String("08"));
}

QString connectionLostAdvice()
{
    return QStringLiteral("与数据库服务器的连接断开了, 操作没有完成。请检查网络和数据库服务器, 然后再试一次。");
}

QString cannotConnectText(const QString& why)
{
    QString advice;
    if (why.contains(QLatin1String("password")) || why.contains(QLatin1String("authentication")))
        advice = QStringLiteral("数据库服务器拒绝了登录。请检查数据库位置中的用户名和 ~/.pgpass 中的密码。");
    else if (why.contains(QLatin1String("does not exist")))
        advice = QStringLiteral("服务器上没有这个数据库 (或这个用户)。请检查数据库位置。");
    else
        advice = QStringLiteral("无法连接数据库服务器。请检查服务器是否已启动、数据库位置是否写对、网络是否正常, "
                                "然后再试一次。");
    return storageFailureText(advice, why);
}

} // namespace pg
