// PostgreSQL through Qt's QPSQL driver. Credentials come from libpq's own sources (a password
// file, the environment, a service file): the location names the server and database only.
#include "data/db_error.h"
#include "data/engine.h"
#include "data/field_kinds.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

bool isServerLocation(const QString& location)
{
    const QString t = location.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

namespace {

constexpr int kTextOid = 25; // PostgreSQL "text": long text, the "other" kind of the filter

class PostgresEngine final : public DbEngine
{
public:
    explicit PostgresEngine(const QString& uri)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("carrental-pg-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        const QUrl url(uri.trimmed());
        QStringList options;
        QString host = url.host();
        const QUrlQuery query(url);
        for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
            if (item.first == QLatin1String("host"))
                host = item.second;
            else if (item.first != QLatin1String("password"))
                options << item.first + QLatin1Char('=') + item.second;
        }
        if (!host.isEmpty())
            db.setHostName(host);
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
        if (!url.userName().isEmpty())
            db.setUserName(url.userName(QUrl::FullyDecoded));
        if (!options.isEmpty())
            db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open()) {
            m_error = db.lastError().text();
            return;
        }
        m_open = true;
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    ~PostgresEngine() override { close(); }

    EngineKind kind() const override { return EngineKind::Postgres; }
    bool isOpen() const override { return m_open; }
    QString openError() const override { return m_error; }

    RecordSet query(const QString& sql, const QVariantList& params) override
    {
        QSqlQuery q = run(sql, params);
        RecordSet rs;
        const QSqlRecord record = q.record();
        const int columns = record.count();
        for (int c = 0; c < columns; ++c)
            rs.addField(record.fieldName(c), kindOf(record.field(c)));
        while (q.next()) {
            for (int c = 0; c < columns; ++c) {
                if (q.isNull(c)) {
                    rs.appendNull(c);
                    continue;
                }
                const QVariant v = q.value(c);
                switch (rs.field(c).kind) {
                case FieldKind::Number:
                    rs.appendNumber(c, v.toDouble());
                    break;
                case FieldKind::Date:
                    rs.appendDate(c, RecordSet::dateKeyFrom(v.toDateTime()));
                    break;
                default:
                    rs.appendText(c, v.toString());
                }
            }
            rs.endRow();
        }
        return rs;
    }

    int execute(const QString& sql, const QVariantList& params) override
    {
        QSqlQuery q = run(sql, params);
        return q.numRowsAffected();
    }

    void executeScript(const QString& script) override
    {
        requireOpen();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(script))
            throw DbError(q.lastError().text());
    }

    void beginWrite() override { executeScript(QStringLiteral("BEGIN")); }
    void commit() override { executeScript(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (!m_open)
            return;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.exec(QStringLiteral("ROLLBACK"));
    }

    void close() override
    {
        if (m_name.isEmpty())
            return;
        m_open = false;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    void requireOpen() const
    {
        if (!m_open)
            throw DbError(m_error.isEmpty() ? QStringLiteral("数据库没有连接") : m_error);
    }

    QSqlQuery run(const QString& sql, const QVariantList& params)
    {
        requireOpen();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text());
        for (const QVariant& v : params) {
            if (!v.isValid() || v.isNull())
                q.addBindValue(QVariant(QMetaType::fromType<QString>()));
            else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                q.addBindValue(boundText(v));
            else
                q.addBindValue(v);
        }
        if (!q.exec())
            throw DbError(q.lastError().text());
        return q;
    }

    static FieldKind kindOf(const QSqlField& field)
    {
        switch (field.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldKind::Number;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime:
            return FieldKind::Date;
        case QMetaType::QString:
            return field.typeID() == kTextOid ? FieldKind::Other : FieldKind::Text;
        default:
            return FieldKind::Other;
        }
    }

    QString m_name;
    QString m_error;
    bool m_open = false;
};

} // namespace

std::unique_ptr<DbEngine> openPostgresEngine(const QString& uri)
{
    return std::make_unique<PostgresEngine>(uri);
}
