#include "rental/core/fitness.h"

#include "common/utilities.h"
#include "data/fitness_tables.h"
#include "data/schema.h"
#include "data/session.h"

#include <algorithm>

namespace rental {

namespace {

const QString kStandingColumns = QStringLiteral("sq.\"客户ID\", sq.\"驾驶证号\", sq.\"驾驶证到期\", sq.\"禁止租车\", "
                                                "sq.\"禁止原因\", sq.\"禁止时间\", sq.\"禁止人\"");
const QString kPapersColumns = QStringLiteral("vp.\"车辆ID\", vp.\"保险到期\", vp.\"年检到期\", vp.\"当前里程\"");

QDate dateAt(const RecordSet& rs, int column)
{
    return rs.isNull(0, column) ? QDate() : rs.dateTime(0, column).date();
}

std::optional<CustomerStanding> standingFrom(const RecordSet& rs)
{
    if (rs.RecordCount() == 0)
        return std::nullopt;
    CustomerStanding s;
    s.customerId = static_cast<qint64>(rs.number(0, 0));
    s.licenceNumber = rs.text(0, 1).trimmed();
    s.licenceExpiry = dateAt(rs, 2);
    s.banned = rs.text(0, 3).trimmed() == standing::yes;
    s.banReason = rs.text(0, 4).trimmed();
    s.bannedAt = rs.isNull(0, 5) ? QDateTime() : rs.dateTime(0, 5);
    s.bannedBy = rs.text(0, 6).trimmed();
    return s;
}

std::optional<VehiclePapers> papersFrom(const RecordSet& rs)
{
    if (rs.RecordCount() == 0)
        return std::nullopt;
    VehiclePapers p;
    p.vehicleId = static_cast<qint64>(rs.number(0, 0));
    p.insuranceExpiry = dateAt(rs, 1);
    p.inspectionExpiry = dateAt(rs, 2);
    if (!rs.isNull(0, 3))
        p.mileage = rs.number(0, 3);
    return p;
}

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

std::optional<CustomerStanding> readStanding(clsCurrentDb& db, qint64 customerId)
{
    return standingFrom(db.OpenRecordset(
        QStringLiteral("select %1 from \"客户资质\" sq where sq.\"客户ID\"=?").arg(kStandingColumns), {customerId}));
}

std::optional<VehiclePapers> readPapers(clsCurrentDb& db, qint64 vehicleId)
{
    return papersFrom(db.OpenRecordset(
        QStringLiteral("select %1 from \"车辆证件\" vp where vp.\"车辆ID\"=?").arg(kPapersColumns), {vehicleId}));
}

std::optional<CustomerStanding> standingOfContractCustomer(clsCurrentDb& db, const QString& customerText)
{
    return standingFrom(db.OpenRecordset(
        QStringLiteral("select %1 from \"客户资质\" sq join \"客户信息\" c on c.\"ID\" = sq.\"客户ID\" where %2 = ? "
                       "order by sq.\"ID\" limit 1")
            .arg(kStandingColumns, customerTextOf(QStringLiteral("c"))),
        {customerText}));
}

std::optional<VehiclePapers> papersOfPlate(clsCurrentDb& db, const QString& plate)
{
    return papersFrom(db.OpenRecordset(
        QStringLiteral("select %1 from \"车辆证件\" vp join \"车辆信息\" v on v.\"ID\" = vp.\"车辆ID\" where "
                       "v.\"车牌号码\" = ? order by v.\"ID\" limit 1")
            .arg(kPapersColumns),
        {plate}));
}

bool endsByReturn(const QDate& expiry, const QDateTime& plannedReturn)
{
    return expiry.isValid() && plannedReturn.isValid() && expiry <= plannedReturn.date();
}

QString rentOutRefusal(const std::optional<CustomerStanding>& standing, const std::optional<VehiclePapers>& papers,
                       const QDateTime& plannedReturn)
{
    const QString due = day(plannedReturn.date());
    if (standing && standing->banned) {
        QString message = QStringLiteral("该客户已被列入禁止租车名单");
        if (!standing->banReason.isEmpty())
            message += QStringLiteral(" (原因: %1)").arg(standing->banReason);
        if (standing->bannedAt.isValid())
            message += QStringLiteral(", %1").arg(day(standing->bannedAt.date()));
        if (!standing->bannedBy.isEmpty())
            message += QStringLiteral(" 由 %1 设置").arg(standing->bannedBy);
        return message + QStringLiteral(", 不能出租!");
    }
    if (standing && endsByReturn(standing->licenceExpiry, plannedReturn))
        return QStringLiteral("该客户的驾驶证 %1 到期, 不晚于预计还车日 %2, 不能出租!")
            .arg(day(standing->licenceExpiry), due);
    if (papers && endsByReturn(papers->insuranceExpiry, plannedReturn))
        return QStringLiteral("该车的保险 %1 到期, 不晚于预计还车日 %2, 不能出租!")
            .arg(day(papers->insuranceExpiry), due);
    if (papers && endsByReturn(papers->inspectionExpiry, plannedReturn))
        return QStringLiteral("该车的年检 %1 到期, 不晚于预计还车日 %2, 不能出租!")
            .arg(day(papers->inspectionExpiry), due);
    return QString();
}

QString rentOutRefusal(clsCurrentDb& db, const QString& customerText, const QString& plate,
                       const QDateTime& plannedReturn)
{
    return rentOutRefusal(standingOfContractCustomer(db, customerText), papersOfPlate(db, plate), plannedReturn);
}

QString standingSummary(const std::optional<CustomerStanding>& s)
{
    if (!s || (!s->licenceExpiry.isValid() && s->licenceNumber.isEmpty() && !s->banned))
        return QStringLiteral("驾驶证未登记");
    QStringList parts;
    if (s->banned)
        parts << QStringLiteral("禁止租车") +
                     (s->banReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(s->banReason));
    if (!s->licenceNumber.isEmpty() || s->licenceExpiry.isValid())
        parts << QStringLiteral("驾驶证 %1 到期 %2")
                     .arg(s->licenceNumber,
                          s->licenceExpiry.isValid() ? day(s->licenceExpiry) : QStringLiteral("未登记"));
    else
        parts << QStringLiteral("驾驶证未登记");
    return parts.join(QStringLiteral("; "));
}

QString papersSummary(const std::optional<VehiclePapers>& p)
{
    if (!p || (!p->insuranceExpiry.isValid() && !p->inspectionExpiry.isValid()))
        return QStringLiteral("车辆证件未登记");
    const auto shown = [](const QDate& d) { return d.isValid() ? day(d) : QStringLiteral("未登记"); };
    QString text =
        QStringLiteral("保险到期 %1; 年检到期 %2").arg(shown(p->insuranceExpiry), shown(p->inspectionExpiry));
    if (p->mileage)
        text += QStringLiteral("; 当前里程 %1 km").arg(plainNumber(*p->mileage));
    return text;
}

QStringList papersDueSoon(const VehiclePapers& p, const QDate& today)
{
    QStringList due;
    const QDate limit = today.addDays(kDueWithinDays);
    if (p.insuranceExpiry.isValid() && p.insuranceExpiry <= limit)
        due << QStringLiteral("保险 %1").arg(day(p.insuranceExpiry));
    if (p.inspectionExpiry.isValid() && p.inspectionExpiry <= limit)
        due << QStringLiteral("年检 %1").arg(day(p.inspectionExpiry));
    return due;
}

QHash<qint64, QString> bannedCustomerMarks(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"客户ID\",\"禁止原因\",\"禁止时间\",\"禁止人\" from \"客户资质\" where \"禁止租车\"=?"),
        {standing::yes});
    QHash<qint64, QString> marks;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QString text = QStringLiteral("禁止租车");
        if (!rs.text(r, 1).trimmed().isEmpty())
            text += QStringLiteral(": ") + rs.text(r, 1).trimmed();
        QStringList when;
        if (!rs.isNull(r, 2))
            when << day(rs.dateTime(r, 2).date());
        if (!rs.text(r, 3).trimmed().isEmpty())
            when << rs.text(r, 3).trimmed();
        if (!when.isEmpty())
            text += QStringLiteral(" (%1)").arg(when.join(QLatin1Char(' ')));
        marks.insert(static_cast<qint64>(rs.number(r, 0)), text);
    }
    return marks;
}

QHash<qint64, QString> papersDueMarks(clsCurrentDb& db, const QDate& today)
{
    const QDateTime limit(today.addDays(kDueWithinDays + 1), QTime(0, 0));
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select %1 from \"车辆证件\" vp where vp.\"保险到期\" < ? or vp.\"年检到期\" < ?")
            .arg(kPapersColumns),
        {limit, limit});
    QHash<qint64, QString> marks;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        VehiclePapers p;
        p.vehicleId = static_cast<qint64>(rs.number(r, 0));
        p.insuranceExpiry = rs.isNull(r, 1) ? QDate() : rs.dateTime(r, 1).date();
        p.inspectionExpiry = rs.isNull(r, 2) ? QDate() : rs.dateTime(r, 2).date();
        const QStringList due = papersDueSoon(p, today);
        if (!due.isEmpty())
            marks.insert(p.vehicleId, QStringLiteral("证件即将到期: ") + due.join(QStringLiteral("; ")));
    }
    return marks;
}

std::vector<FitnessDue> fitnessDue(clsCurrentDb& db, const QDate& today)
{
    const QDateTime limit(today.addDays(kDueWithinDays + 1), QTime(0, 0));
    std::vector<FitnessDue> due;
    const RecordSet licences = db.OpenRecordset(
        QStringLiteral(
            "select sq.\"驾驶证到期\", c.\"客户名称\", c.\"电话\" from \"客户资质\" sq join \"客户信息\" c on "
            "c.\"ID\" = sq.\"客户ID\" where sq.\"驾驶证到期\" < ?"),
        {limit});
    for (int r = 0; r < licences.RecordCount(); ++r)
        due.push_back({QStringLiteral("驾驶证到期"), licences.dateTime(r, 0).date(), QString(), QString(),
                       licences.text(r, 1).trimmed(), licences.text(r, 2).trimmed()});
    for (const QString& column : {papers::insuranceExpiry, papers::inspectionExpiry}) {
        const RecordSet cars = db.OpenRecordset(
            QStringLiteral(
                "select vp.\"%1\", v.\"车牌号码\", v.\"车辆名称\" from \"车辆证件\" vp join \"车辆信息\" v on "
                "v.\"ID\" = vp.\"车辆ID\" where vp.\"%1\" < ?")
                .arg(column),
            {limit});
        for (int r = 0; r < cars.RecordCount(); ++r)
            due.push_back({column, cars.dateTime(r, 0).date(), cars.text(r, 1).trimmed(), cars.text(r, 2).trimmed(),
                           QString(), QString()});
    }
    std::stable_sort(due.begin(), due.end(), [](const FitnessDue& a, const FitnessDue& b) { return a.date < b.date; });
    return due;
}

} // namespace rental
