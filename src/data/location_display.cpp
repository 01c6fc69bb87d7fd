// A server location as it may be shown and logged, read by libpq itself: whatever form libpq
// accepts the password in (user:password@ in a URI, a query parameter, a percent-encoded key,
// key=value with quotes and escapes, several hosts), the form shown is built from libpq's own
// parse, without it. A location that holds no secret is shown as typed.
#include "data/engine.h"
#include "data/location.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <cstring>
#include <libpq-fe.h>
#include <memory>

namespace {

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

Options parse(const QString& location)
{
    char* error = nullptr;
    Options options(PQconninfoParse(location.trimmed().toUtf8().constData(), &error), &PQconninfoFree);
    PQfreemem(error);
    return options;
}

// libpq marks the options to hide when shown with "*" (password, sslpassword).
bool isSecret(const PQconninfoOption& o)
{
    return std::strcmp(o.keyword, "password") == 0 || (o.dispchar && std::strchr(o.dispchar, '*'));
}

bool given(const PQconninfoOption& o)
{
    return o.val && *o.val;
}

// The given options other than the secret ones: where the database is first, then the rest in
// libpq's order.
QList<QPair<QString, QString>> shownOptions(const PQconninfoOption* options)
{
    static const char* const first[] = {"host", "hostaddr", "port", "dbname", "user"};
    QList<QPair<QString, QString>> shown;
    for (const char* name : first) {
        for (const PQconninfoOption* o = options; o->keyword; ++o) {
            if (given(*o) && std::strcmp(o->keyword, name) == 0)
                shown.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
        }
    }
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        const bool early = std::any_of(std::begin(first), std::end(first),
                                       [&](const char* name) { return std::strcmp(o->keyword, name) == 0; });
        if (given(*o) && !early && !isSecret(*o))
            shown.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    return shown;
}

// key=value, the value quoted when libpq would need it to be.
QString keyValueForm(const QList<QPair<QString, QString>>& options)
{
    QStringList words;
    for (const auto& [key, value] : options) {
        const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(' ')) &&
                           !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\')) &&
                           !value.contains(QLatin1Char('\t'));
        QString v = value;
        if (!plain) {
            v.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            v.replace(QLatin1String("'"), QLatin1String("\\'"));
            v = QLatin1Char('\'') + v + QLatin1Char('\'');
        }
        words << key + QLatin1Char('=') + v;
    }
    return words.join(QLatin1Char(' '));
}

QString encoded(const QString& value, const QByteArray& keep = QByteArray())
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

// postgresql://user@host:port,host2:port2/dbname?key=value, with the scheme as typed.
QString uriForm(const QString& scheme, QList<QPair<QString, QString>> options)
{
    const auto take = [&](const char* key) {
        for (qsizetype i = 0; i < options.size(); ++i) {
            if (options[i].first == QLatin1String(key))
                return options.takeAt(i).second;
        }
        return QString();
    };
    const QString user = take("user");
    const QString dbname = take("dbname");
    QString host = take("host");
    QString port = take("port");
    const QStringList hosts = host.split(QLatin1Char(','));
    const QStringList ports = port.split(QLatin1Char(','));
    // Socket folders and ports that do not pair with the hosts stay parameters.
    const bool inAuthority =
        !host.isEmpty() && !host.contains(QLatin1Char('/')) && (port.isEmpty() || ports.size() == hosts.size());
    QString authority;
    if (!user.isEmpty())
        authority = encoded(user) + QLatin1Char('@');
    if (inAuthority) {
        QStringList parts;
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            QString h = hosts[i].contains(QLatin1Char(':')) ? QLatin1Char('[') + hosts[i] + QLatin1Char(']')
                                                            : encoded(hosts[i], ".-");
            if (!port.isEmpty() && !ports[i].isEmpty())
                h += QLatin1Char(':') + encoded(ports[i]);
            parts << h;
        }
        authority += parts.join(QLatin1Char(','));
    } else {
        if (!port.isEmpty())
            options.prepend({QStringLiteral("port"), port});
        if (!host.isEmpty())
            options.prepend({QStringLiteral("host"), host});
    }
    QString uri = scheme + authority;
    if (!dbname.isEmpty())
        uri += QLatin1Char('/') + encoded(dbname);
    QStringList query;
    for (const auto& [key, value] : options)
        query << key + QLatin1Char('=') + encoded(value, "/,");
    if (!query.isEmpty())
        uri += (dbname.isEmpty() ? QStringLiteral("/?") : QStringLiteral("?")) + query.join(QLatin1Char('&'));
    return uri;
}

} // namespace

QString locationForDisplay(const QString& location)
{
    if (!isServerLocation(location))
        return location;
    const Options options = parse(location);
    // What libpq cannot read may hold a secret in a form no one can tell: none of it is shown.
    if (!options)
        return QStringLiteral("(无法解析的服务器位置)");
    bool secret = false;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        secret = secret || (given(*o) && isSecret(*o));
    if (!secret)
        return location.trimmed();
    const QString typed = location.trimmed();
    const qsizetype schemeEnd = typed.indexOf(QLatin1String("://"));
    const bool uri = typed.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive) && schemeEnd > 0;
    const QList<QPair<QString, QString>> shown = shownOptions(options.get());
    return uri ? uriForm(typed.left(schemeEnd + 3), shown) : keyValueForm(shown);
}

bool locationCanBeShown(const QString& location)
{
    return !isServerLocation(location) || parse(location) != nullptr;
}

bool locationHoldsSecret(const QString& location)
{
    const Options options = parse(location);
    if (!options)
        return false;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (given(*o) && isSecret(*o))
            return true;
    }
    return false;
}
