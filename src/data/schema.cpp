#include "data/schema.h"

#include "data/find_view.h"
#include "data/schema_rules.h"

namespace {

enum class Kind
{
    Key,     // the row's number, given by the database
    TextKey, // a text that is the row's key
    Text,
    LongText,
    Number,     // an amount: checked to be a number
    Date,       // a moment of the business: checked to be a real date and time
    Integer,    // a count, unchecked
    Moment,     // seconds as a real number, unchecked
    Stamp,      // a date and time written by the program itself, unchecked
    ParentKey,  // the key of the row it belongs to, in the table `references` names (its "ID")
    Link,       // the row it belongs to, one row each, in the table `references` names (its "ID")
    YesNo,      // "是" or "否", "否" when not given
    Fuel,       // eighths of a tank, 0 to 8
    NonNegative // an amount or a distance, never below 0
};

struct Column
{
    const char* name;
    Kind kind;
    const char* defaultValue = nullptr;
    bool notNull = false;
    // A ParentKey's or a Link's table: the row goes with its parent, it needs one and is deleted
    // with it. On another column: the table whose row it names by its ID, when it names one.
    const char* references = nullptr;
};

struct Table
{
    const char* name;
    const char* alias; // ASCII, for the names of the guards made for the table
    std::initializer_list<Column> columns;
    // Whether SQLite's REPLACE is refused on it. The sign-in counts are written by an upsert,
    // which runs the insert triggers, and nothing links to them.
    bool guarded = true;
    int since = 1;                    // the schema version that brought it
    const char* primaryKey = nullptr; // a key over several columns, as SQL
    // What refuses a row whose ParentKey or Link names no row (the default names both tables).
    const char* orphanMessage = nullptr;
    const char* checks = nullptr; // CHECK constraints over several columns, as SQL
};

// Columns in the order the grids show them: key first, then the order the editors write them.
const Table kTables[] = {
    {"车辆信息",
     "vehicle",
     {{"ID", Kind::Key},
      {"保险", Kind::Text},
      {"车位", Kind::Text},
      {"销售商", Kind::Text},
      {"车牌号码", Kind::Text},
      {"车辆类型", Kind::Text},
      {"车辆名称", Kind::Text},
      {"车辆颜色", Kind::Text},
      {"汽车状态", Kind::Text},
      {"押金", Kind::Number},
      {"日租金", Kind::Number},
      {"周末租金", Kind::Number},
      {"周租金", Kind::Number},
      {"月租金", Kind::Number},
      {"超时费用", Kind::Number},
      {"车辆描述", Kind::LongText}}},
    {"管理员信息", "administrator", {{"ID", Kind::Key}, {"名称", Kind::Text}, {"密码", Kind::Text}}},
    {"会员类型信息", "member_type", {{"ID", Kind::Key}, {"会员类型名称", Kind::Text}, {"打折率", Kind::Number}}},
    {"客户信息",
     "customer",
     {{"ID", Kind::Key},
      {"客户名称", Kind::Text},
      {"性别", Kind::Text},
      {"年龄", Kind::Text},
      {"身份证号", Kind::Text},
      {"电话", Kind::Text},
      {"工作单位", Kind::Text},
      {"地址", Kind::Text},
      {"邮编", Kind::Text},
      {"EMAIL", Kind::Text},
      {"会员类型", Kind::Text}}},
    {"汽车租赁信息",
     "contract",
     {{"ID", Kind::Key},
      {"合同编号", Kind::Text},
      {"车牌ID", Kind::Text},
      {"客户ID", Kind::Text},
      {"租赁模式", Kind::Text},
      {"租车时间", Kind::Date},
      {"还车时间", Kind::Date},
      {"证件是否齐全", Kind::Text},
      {"租车费用", Kind::Number},
      {"实收押金费用", Kind::Number},
      {"合同状态", Kind::Text},
      {"实际租车费用", Kind::Number},
      {"超时时间", Kind::Number, "0"},
      {"归还日期", Kind::Date},
      {"加油费", Kind::Number, "0"},
      {"罚单", Kind::Number, "0"},
      {"维修费用", Kind::Number, "0"},
      {"其它费用", Kind::Number, "0"},
      {"备注", Kind::LongText}}},
    {"销售商信息",
     "dealer",
     {{"ID", Kind::Key},
      {"联系地址", Kind::Text},
      {"联系人", Kind::Text},
      {"联系人电话", Kind::Text},
      {"销售商", Kind::Text},
      {"销售商所在地", Kind::Text}}},
    {"保险公司信息",
     "insurer",
     {{"ID", Kind::Key},
      {"保险公司", Kind::Text},
      {"电话", Kind::Text},
      {"具体地址", Kind::Text},
      {"联系人", Kind::Text},
      {"所在地", Kind::Text},
      {"信誉等级", Kind::Text}}},
    {"车库信息",
     "garage",
     {{"ID", Kind::Key}, {"车库面积", Kind::Text}, {"车库名称", Kind::Text}, {"车牌号", Kind::Text, "''"}}},
    {"租赁模式", "mode", {{"租赁模式", Kind::Text}}},
    {"DataString", "data_string", {{"别名", Kind::Text}}},
    // "等待到": until when the next attempt of that name is refused, in seconds since 1970 by
    // the database's clock, so that every workstation waits alike whatever its own clock says.
    {"登录失败",
     "sign_in_failures",
     {{"名称", Kind::Text, nullptr, true},
      {"工作站", Kind::Text, "'*'", true},
      {"失败次数", Kind::Integer, "0", true},
      {"等待到", Kind::Moment, "0", true}},
     false,
     3,
     R"("名称", "工作站")"},
    // The office's own details, printed at the head of every agreement and receipt.
    {"公司信息",
     "office",
     {{"ID", Kind::Key},
      {"公司名称", Kind::Text},
      {"地址", Kind::Text},
      {"电话", Kind::Text},
      {"合同条款", Kind::LongText}},
     true,
     4},
    // Who did what; the rules refuse every change and delete of it.
    {"操作日志",
     "action_log",
     {{"ID", Kind::Key},
      {"时间", Kind::Stamp},
      {"管理员", Kind::Text},
      {"工作站", Kind::Text},
      {"表名", Kind::Text},
      {"记录ID", Kind::Integer},
      {"操作", Kind::Text},
      {"修改内容", Kind::Text}},
     true,
     5},
    // What the customer signed, one row per contract: the vehicle's rates, the customer's
    // particulars and discount, the office's details and terms and the clerk as they stood at
    // rent-out, and, once settled, what the settlement computed. The settlement prices at these
    // and every reprint reads them, so a later change of the master data reaches neither. Last,
    // the car's mileage (km) and fuel (eighths) as it went out and as it came back.
    {"合同条款",
     "contract_terms",
     {{"合同ID", Kind::ParentKey, nullptr, true, "汽车租赁信息"},
      {"条款时间", Kind::Stamp},
      {"条款来源", Kind::Text},
      {"经办人", Kind::Text},
      {"车牌号码", Kind::Text},
      {"车辆名称", Kind::Text},
      {"车辆类型", Kind::Text},
      {"车辆颜色", Kind::Text},
      {"押金", Kind::Number},
      {"日租金", Kind::Number},
      {"周末租金", Kind::Number},
      {"周租金", Kind::Number},
      {"月租金", Kind::Number},
      {"超时费用", Kind::Number},
      {"客户信息", Kind::Text},
      {"客户名称", Kind::Text},
      {"身份证号", Kind::Text},
      {"电话", Kind::Text},
      {"地址", Kind::Text},
      {"会员类型", Kind::Text},
      {"打折率", Kind::Number},
      {"公司名称", Kind::Text},
      {"公司地址", Kind::Text},
      {"公司电话", Kind::Text},
      {"条款", Kind::LongText},
      {"结算时间", Kind::Stamp},
      {"结算租期数", Kind::Number},
      {"结算周末数", Kind::Number},
      {"结算原金额", Kind::Number},
      {"结算租金", Kind::Number},
      {"结算超时费率", Kind::Number},
      {"结算超时费用", Kind::Number},
      {"结算经办人", Kind::Text},
      {"出车里程", Kind::NonNegative},
      {"出车油量", Kind::Fuel},
      {"还车里程", Kind::NonNegative},
      {"还车油量", Kind::Fuel},
      // The paper as signed (version 7): the agreement's mode, dates and 计算方法, and the
      // licence and the car's papers of the day of signing (签约证件时间: when they were
      // taken; null for a contract older than that); those of the day of settlement beside.
      {"签约租赁模式", Kind::Text},
      {"签约租车时间", Kind::Stamp},
      {"签约还车时间", Kind::Stamp},
      {"签约计算方法", Kind::LongText},
      {"签约证件时间", Kind::Stamp},
      {"签约驾驶证号", Kind::Text},
      {"签约驾驶证到期", Kind::Stamp},
      {"签约保险到期", Kind::Stamp},
      {"签约年检到期", Kind::Stamp},
      {"结算证件时间", Kind::Stamp},
      {"结算驾驶证号", Kind::Text},
      {"结算驾驶证到期", Kind::Stamp},
      {"结算保险到期", Kind::Stamp},
      {"结算年检到期", Kind::Stamp}},
     true,
     6},
    // Who may drive: the customer's driving licence and the office's do-not-rent list.
    {"客户资质",
     "standing",
     {{"ID", Kind::Key},
      {"客户ID", Kind::Link, nullptr, true, "客户信息"},
      {"驾驶证号", Kind::Text},
      {"驾驶证到期", Kind::Date},
      {"禁止租车", Kind::YesNo},
      {"禁止原因", Kind::Text},
      {"禁止时间", Kind::Date},
      {"禁止人", Kind::Text}},
     true,
     6,
     nullptr,
     "没有这个客户, 不能保存客户资质!"},
    // What may be driven: the vehicle's insurance and inspection, and its mileage now.
    {"车辆证件",
     "papers",
     {{"ID", Kind::Key},
      {"车辆ID", Kind::Link, nullptr, true, "车辆信息"},
      {"保险到期", Kind::Date},
      {"年检到期", Kind::Date},
      {"当前里程", Kind::NonNegative}},
     true,
     6,
     nullptr,
     "没有这辆车, 不能保存车辆证件!"},
    // Bookings ahead: a car booked for a customer over a planned period, before it goes out.
    {"预约信息",
     "reservation",
     {{"ID", Kind::Key},
      {"预约编号", Kind::Text, nullptr, true},
      {"车牌ID", Kind::Text, nullptr, true},
      {"客户ID", Kind::Text, nullptr, true},
      {"租赁模式", Kind::Text},
      {"取车时间", Kind::Date, nullptr, true},
      {"还车时间", Kind::Date, nullptr, true},
      {"预付定金", Kind::NonNegative, "0", true},
      {"预约状态", Kind::Text, "'预约'", true},
      {"合同ID", Kind::Integer, nullptr, false, "汽车租赁信息"},
      {"备注", Kind::LongText},
      {"预约时间", Kind::Stamp},
      {"管理员", Kind::Text},
      // What became of the advance at 未到 or 取消: '退还' or '没收', how much, when and by whom.
      {"定金处理", Kind::Text},
      {"定金处理金额", Kind::NonNegative},
      {"定金处理时间", Kind::Stamp},
      {"定金处理人", Kind::Text}},
     true,
     6,
     nullptr,
     nullptr,
     R"(CHECK ("预约状态" IN ('预约','已取车','已取消','未到')),
  CHECK ("还车时间" > "取车时间"),
  CHECK ("预约状态" <> '已取车' OR "合同ID" IS NOT NULL))"},
};

struct Index
{
    const char* name;
    const char* table;
    const char* columns; // the column list as SQL; a unique one on one column names it bare
    bool unique = false;
    const char* where = nullptr; // the rows it covers, %r standing for the row; all when null
    // A unique one: whether the REPLACE guards refuse a duplicate too (a rule of its own may
    // refuse it first, with a message of its own).
    bool guarded = true;
};

// %c is the customer text over the row's own columns.
const Index kIndexes[] = {
    // Lookups by plate use the plain index: a partial one serves only what implies its rows.
    {"ix车辆信息_车牌号码", "车辆信息", "车牌号码"},
    // An empty plate names no vehicle, as the vehicle editor counts it.
    {"ux车辆信息_车牌号码", "车辆信息", "车牌号码", true, "%r\"车牌号码\" <> ''"},
    {"ix车辆信息_汽车状态", "车辆信息", "汽车状态"},
    // One vehicle per garage place.
    {"ux车辆信息_车位", "车辆信息", "车位", true, "%r\"车位\" <> ''", false},
    // A garage place's rename and delete look its vehicle up (the unique index covers only the
    // vehicles that name a place, which those lookups cannot tell).
    {"ix车辆信息_车位", "车辆信息", "车位"},
    {"ix车辆信息_保险", "车辆信息", "保险"},
    {"ix车辆信息_销售商", "车辆信息", "销售商"},
    {"ix汽车租赁信息_合同状态", "汽车租赁信息", "合同状态"},
    // A car's contracts by the time they went out: lookups by plate, and the one contract that
    // can overlap a period (the last that went out before it ends).
    {"ix汽车租赁信息_车牌ID_租车时间", "汽车租赁信息", R"("车牌ID", "租车时间")"},
    {"ix汽车租赁信息_客户ID", "汽车租赁信息", "客户ID"},
    {"ux汽车租赁信息_合同编号", "汽车租赁信息", "合同编号", true},
    // The last word on one open contract per vehicle, also when two statements race.
    {"ux汽车租赁信息_出租车辆", "汽车租赁信息", "车牌ID", true, "%r\"合同状态\" = '出租'", false},
    {"ix车库信息_车牌号", "车库信息", "车牌号"},
    // One place per vehicle.
    {"ux车库信息_车牌号", "车库信息", "车牌号", true, "%r\"车牌号\" <> ''"},
    {"ix车库信息_车库名称", "车库信息", "车库名称"},
    {"ux车库信息_车库名称", "车库信息", "车库名称", true, "%r\"车库名称\" <> ''"},
    {"ix管理员信息_名称", "管理员信息", "名称"},
    {"ix会员类型信息_名称", "会员类型信息", "会员类型名称"},
    {"ix客户信息_客户信息", "客户信息", "(%c)"},
    {"ix客户信息_会员类型", "客户信息", "会员类型"},
    {"ix保险公司信息_保险公司", "保险公司信息", "保险公司"},
    {"ix销售商信息_销售商", "销售商信息", "销售商"},
    // The owner's reports read contracts by the time they went out, the log by the record it
    // names (who rented out or settled a contract); the reports' reads by the time a contract
    // came back use the booking sheet's index below, which starts with that time.
    {"ix汽车租赁信息_租车时间", "汽车租赁信息", "租车时间"},
    {"ix操作日志_记录ID", "操作日志", "记录ID"},
    // The booking sheet and the booking rules read the bookings and contracts of a car and a
    // period; returned contracts by their return, with the start, so the index alone finds the
    // ones overlapping a period.
    {"ux预约信息_预约编号", "预约信息", "预约编号", true},
    {"ix预约信息_车牌ID_取车时间", "预约信息", R"("车牌ID", "取车时间")"},
    {"ix预约信息_还车时间", "预约信息", "还车时间"},
    {"ix预约信息_客户ID", "预约信息", "客户ID"},
    {"ix汽车租赁信息_归还日期_租车时间", "汽车租赁信息", R"("归还日期", "租车时间")"},
    // The day's cash reads settlements by the moment they were made, advances by the moment
    // they were taken and decided and a pickup's advance by its contract; utilisation reads the
    // vehicles' own log rows.
    {"ix合同条款_结算时间", "合同条款", "结算时间"},
    {"ix预约信息_预约时间", "预约信息", "预约时间"},
    {"ix预约信息_定金处理时间", "预约信息", "定金处理时间"},
    {"ix预约信息_合同ID", "预约信息", "合同ID"},
    {"ix操作日志_表名_记录ID", "操作日志", R"("表名", "记录ID")"},
};

// Indexes an older version had and this one has not; upgrade drops them. Each index of the
// contracts costs a customer's or a vehicle's rename one entry for each of its contracts.
const std::vector<Index> kRetiredIndexes = {
    {"ix汽车租赁信息_归还日期", "汽车租赁信息", "归还日期"},
    {"ix汽车租赁信息_车牌ID", "汽车租赁信息", "车牌ID"},
};

// SQLite stores what it is given; these checks make it refuse, as a typed engine would, a text
// that is no number in a number column and a text that is no date in a date-time column. A
// text SQLite cannot read as a date (hour 25) makes the comparison null, which a check would
// let pass: hence the COALESCE.
QString sqliteColumn(const Column& c)
{
    const QString n = sqlName(QString::fromUtf8(c.name));
    QString def;
    switch (c.kind) {
    case Kind::Key:
        return n + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::TextKey:
        return n + QStringLiteral(" VARCHAR NOT NULL PRIMARY KEY");
    // SQLite is not asked to keep foreign keys here: triggers hold the link (parentLinks).
    case Kind::ParentKey:
        return n + QStringLiteral(" INTEGER NOT NULL PRIMARY KEY");
    case Kind::Link:
        return n + QStringLiteral(" INTEGER NOT NULL UNIQUE");
    case Kind::YesNo:
        return n + QStringLiteral(" VARCHAR NOT NULL DEFAULT '否' CHECK (%1 IN ('是', '否'))").arg(n);
    case Kind::Fuel:
        return n +
               QStringLiteral(" INTEGER CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN 0 AND 8))").arg(n);
    case Kind::NonNegative:
        return n + QStringLiteral(" NUMERIC CHECK (typeof(%1) IN ('integer','real','null') AND COALESCE(%1 >= 0, 1))")
                       .arg(n);
    case Kind::Text:
        def = n + QStringLiteral(" VARCHAR");
        break;
    case Kind::LongText:
        def = n + QStringLiteral(" LONGTEXT");
        break;
    case Kind::Number:
        def = n + QStringLiteral(" NUMERIC CHECK (typeof(%1) IN ('integer','real','null'))").arg(n);
        break;
    case Kind::Date:
        def = n + QStringLiteral(" DATETIME CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB "
                                 "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"
                                 " AND COALESCE(strftime('%Y-%m-%d %H:%M:%S', julianday(%1)) = %1, 0)))")
                      .arg(n);
        break;
    case Kind::Integer:
        def = n + QStringLiteral(" INTEGER");
        break;
    case Kind::Moment:
        def = n + QStringLiteral(" REAL");
        break;
    case Kind::Stamp:
        def = n + QStringLiteral(" DATETIME");
        break;
    }
    if (c.notNull)
        def += QStringLiteral(" NOT NULL");
    if (c.defaultValue)
        def += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.defaultValue);
    return def;
}

QString postgresColumn(const Column& c)
{
    const QString n = sqlName(QString::fromUtf8(c.name));
    QString def;
    switch (c.kind) {
    case Kind::Key:
        return n + QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case Kind::TextKey:
        return n + QStringLiteral(" VARCHAR NOT NULL PRIMARY KEY");
    // The server keeps the link itself, also against a parent deleted at the same moment.
    case Kind::ParentKey:
        return n + QStringLiteral(" INTEGER NOT NULL PRIMARY KEY REFERENCES %1 (\"ID\") ON DELETE CASCADE")
                       .arg(sqlName(QString::fromUtf8(c.references)));
    case Kind::Link:
        return n + QStringLiteral(" INTEGER NOT NULL UNIQUE REFERENCES %1 (\"ID\") ON DELETE CASCADE")
                       .arg(sqlName(QString::fromUtf8(c.references)));
    case Kind::YesNo:
        return n + QStringLiteral(" VARCHAR NOT NULL DEFAULT '否' CHECK (%1 IN ('是', '否'))").arg(n);
    case Kind::Fuel:
        return n + QStringLiteral(" INTEGER CHECK (%1 BETWEEN 0 AND 8)").arg(n);
    case Kind::NonNegative:
        return n + QStringLiteral(" DOUBLE PRECISION CHECK (%1 NOT IN ('NaN', 'Infinity', '-Infinity') AND %1 >= 0)")
                       .arg(n);
    case Kind::Text:
        def = n + QStringLiteral(" VARCHAR");
        break;
    case Kind::LongText:
        def = n + QStringLiteral(" TEXT");
        break;
    // The server would also store NaN and infinities, which no amount or date of this office is.
    case Kind::Number:
        def = n + QStringLiteral(" DOUBLE PRECISION CHECK (%1 NOT IN ('NaN', 'Infinity', '-Infinity'))").arg(n);
        break;
    case Kind::Date:
        def = n + QStringLiteral(" TIMESTAMP(0) WITHOUT TIME ZONE CHECK (isfinite(%1))").arg(n);
        break;
    case Kind::Integer:
        def = n + QStringLiteral(" INTEGER");
        break;
    case Kind::Moment:
        def = n + QStringLiteral(" DOUBLE PRECISION");
        break;
    case Kind::Stamp:
        def = n + QStringLiteral(" TIMESTAMP(0) WITHOUT TIME ZONE");
        break;
    }
    if (c.notNull)
        def += QStringLiteral(" NOT NULL");
    if (c.defaultValue)
        def += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.defaultValue);
    return def;
}

// The text that names one customer: name, identity card number and the key, so that two
// customers with the same name and card number stay two. Contracts store this text.
const char* kCustomerText =
    R"(COALESCE(c."客户名称",'') || ' ' || COALESCE(c."身份证号",'') || ' #' || CAST(c."ID" AS VARCHAR))";

SchemaObject tableObject(const Table& t, EngineKind engine)
{
    SchemaObject o;
    o.type = SchemaObjectType::Table;
    o.name = o.table = QString::fromUtf8(t.name);
    QStringList columns;
    for (const Column& c : t.columns) {
        columns << (engine == EngineKind::Sqlite ? sqliteColumn(c) : postgresColumn(c));
        o.columns << QString::fromUtf8(c.name);
        o.columnDefinitions << columns.last();
    }
    if (t.primaryKey)
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(QString::fromUtf8(t.primaryKey));
    if (t.checks)
        columns << QString::fromUtf8(t.checks);
    o.create = QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(sqlName(o.name), columns.join(QStringLiteral(",\n  ")));
    return o;
}

SchemaObject viewObject(const QString& name, const QString& create)
{
    SchemaObject o;
    o.type = SchemaObjectType::View;
    o.name = o.table = name;
    o.create = create;
    return o;
}

// The query view over every contract, open and returned, with its vehicle and its customer.
QString findViewText(EngineKind engine)
{
    // Joins on indexed keys (find_view.cpp); the statement without its closing semicolon.
    return findViewSql(engine).trimmed().chopped(1);
}

QString customerViewText(EngineKind engine)
{
    const QString customer = QString::fromUtf8(kCustomerText);
    // PostgreSQL types a joined text as TEXT, which reads as long text; it is a plain text.
    const QString customerColumn =
        engine == EngineKind::Postgres ? QStringLiteral("CAST(%1 AS VARCHAR)").arg(customer) : customer;
    return QStringLiteral("CREATE VIEW \"viw客户信息\" AS SELECT %1 AS \"客户信息\", c.\"会员类型\" AS \"会员类型\", "
                          "(SELECT m.\"打折率\" FROM \"会员类型信息\" m WHERE m.\"会员类型名称\" = c.\"会员类型\" "
                          "ORDER BY m.\"ID\" LIMIT 1) AS \"打折率\" FROM \"客户信息\" c")
        .arg(customerColumn);
}

std::vector<SchemaObject> views(EngineKind engine)
{
    return {viewObject(QStringLiteral("viw客户信息"), customerViewText(engine)),
            viewObject(QStringLiteral("vFind"), findViewText(engine))};
}

QString rowsOf(const Index& index, const QString& row)
{
    return QString::fromUtf8(index.where).replace(QLatin1String("%r"), row);
}

SchemaObject indexObject(const Index& index)
{
    SchemaObject o;
    o.type = SchemaObjectType::Index;
    o.name = QString::fromUtf8(index.name);
    o.table = QString::fromUtf8(index.table);
    o.unique = index.unique;
    o.partial = index.where != nullptr;
    QString columns = QString::fromUtf8(index.columns);
    if (columns.contains(QLatin1String("%c"))) {
        QString customer = QString::fromUtf8(kCustomerText);
        customer.replace(QLatin1String("c."), QString());
        columns.replace(QLatin1String("%c"), customer);
    } else if (!columns.startsWith(QLatin1Char('(')) && !columns.contains(QLatin1Char('"'))) {
        columns = sqlName(columns);
    }
    o.create =
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), sqlName(o.name), sqlName(o.table), columns);
    if (index.where)
        o.create += QStringLiteral(" WHERE ") + rowsOf(index, QString());
    return o;
}

// SQLite's REPLACE and UPDATE OR REPLACE delete the rows in the way of a key without running
// their delete triggers: these refuse a new row or a change that would meet another row's key
// or unique column, before anything is deleted.
std::vector<SchemaObject> replaceGuards(const Table& t)
{
    const QString table = QString::fromUtf8(t.name);
    // Every unique key of the table, from its columns and its unique indexes: each a list of
    // columns, with the rows it covers.
    QList<QStringList> keys;
    QStringList rows;
    QString idColumn;
    for (const Column& c : t.columns) {
        if (c.kind == Kind::Key || c.kind == Kind::TextKey || c.kind == Kind::ParentKey) {
            idColumn = QString::fromUtf8(c.name);
            keys << QStringList{idColumn};
            rows << QString();
        } else if (c.kind == Kind::Link) {
            keys << QStringList{QString::fromUtf8(c.name)};
            rows << QString();
        }
    }
    for (const Index& index : kIndexes) {
        if (index.unique && index.guarded && QString::fromUtf8(index.table) == table && index.columns[0] != '(') {
            QStringList columns;
            for (const QString& column : QString::fromUtf8(index.columns).split(QLatin1Char(',')))
                columns << QString(column).remove(QLatin1Char('"')).trimmed();
            keys << columns;
            rows << (index.where ? QStringLiteral(" AND %1 AND %2")
                                       .arg(rowsOf(index, QStringLiteral("NEW.")), rowsOf(index, QStringLiteral("x.")))
                                 : QString());
        }
    }
    if (!t.guarded || keys.isEmpty() || idColumn.isEmpty())
        return {};
    const QString message = sqlText(QStringLiteral("%1 已有相同的记录, 不能覆盖!").arg(table));
    QStringList onInsert, onUpdate;
    for (int i = 0; i < keys.size(); ++i) {
        QStringList same, moved;
        for (const QString& column : keys[i]) {
            const QString k = sqlName(column);
            same << QStringLiteral("x.%1 = NEW.%1").arg(k);
            moved << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(k);
        }
        const QString key = same.join(QStringLiteral(" AND "));
        onInsert << QStringLiteral("(%1%2)").arg(key, rows[i]);
        onUpdate << QStringLiteral("(%1 AND (%2)%3)").arg(key, moved.join(QStringLiteral(" OR ")), rows[i]);
    }
    const QString id = sqlName(idColumn);
    const auto guard = [&](const QString& suffix, const QString& moment, const QString& condition) {
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_no_replace_%2").arg(QString::fromUtf8(t.alias), suffix);
        o.table = table;
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 BEGIN\n  SELECT RAISE(ABORT, %4) WHERE EXISTS "
                                  "(SELECT 1 FROM %3 x WHERE %5);\nEND")
                       .arg(o.name, moment, sqlName(table), message, condition);
        return o;
    };
    return {guard(QStringLiteral("insert"), QStringLiteral("BEFORE INSERT"), onInsert.join(QStringLiteral(" OR "))),
            guard(QStringLiteral("update"), QStringLiteral("BEFORE UPDATE"),
                  QStringLiteral("x.%1 IS NOT OLD.%1 AND (%2)").arg(id, onUpdate.join(QStringLiteral(" OR "))))};
}

// PostgreSQL's TRUNCATE empties a table without its row triggers: refused on every table.
std::vector<SchemaObject> truncateGuards()
{
    std::vector<SchemaObject> list;
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = QStringLiteral("cr_no_truncate");
    f.body = QStringLiteral("\nBEGIN\n  RAISE EXCEPTION '%1 不能整表清空' , TG_TABLE_NAME USING ERRCODE = "
                            "'check_violation';\nEND\n");
    f.create = QStringLiteral("CREATE FUNCTION \"cr_no_truncate\"() RETURNS trigger LANGUAGE plpgsql AS $body$%1$body$")
                   .arg(f.body);
    list.push_back(f);
    for (const Table& t : kTables) {
        // The log has its own, which also refuses changes.
        if (QString::fromUtf8(t.alias) == QLatin1String("action_log"))
            continue;
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_no_truncate").arg(QString::fromUtf8(t.alias));
        o.table = QString::fromUtf8(t.name);
        o.function = f.name;
        o.triggerType = postgresTriggerType(QStringLiteral("BEFORE TRUNCATE"), false);
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION "
                                  "\"cr_no_truncate\"()")
                       .arg(o.name, sqlName(o.table));
        list.push_back(o);
    }
    return list;
}

// SQLite: a row that belongs to another (a ParentKey) needs that row, and goes when it goes.
std::vector<SchemaObject> parentLinks(const Table& t)
{
    std::vector<SchemaObject> list;
    for (const Column& c : t.columns) {
        if (c.kind != Kind::ParentKey && c.kind != Kind::Link)
            continue;
        const QString table = QString::fromUtf8(t.name);
        const QString parent = QString::fromUtf8(c.references);
        const QString key = sqlName(QString::fromUtf8(c.name));
        const QString message =
            sqlText(t.orphanMessage ? QString::fromUtf8(t.orphanMessage)
                                    : QStringLiteral("%1 的记录必须属于一条存在的%2记录!").arg(table, parent));
        for (const QString& moment : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}) {
            SchemaObject o;
            o.type = SchemaObjectType::Trigger;
            o.name = QStringLiteral("cr_%1_needs_parent_%2").arg(QString::fromUtf8(t.alias), moment.toLower());
            o.table = table;
            o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 BEGIN\n  SELECT RAISE(ABORT, %4) WHERE "
                                      "NOT EXISTS (SELECT 1 FROM %5 p WHERE p.\"ID\" = NEW.%6);\nEND")
                           .arg(o.name, moment, sqlName(table), message, sqlName(parent), key);
            list.push_back(o);
        }
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_follows_parent").arg(QString::fromUtf8(t.alias));
        o.table = parent;
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON %2 BEGIN\n  DELETE FROM %3 WHERE %4 = "
                                  "OLD.\"ID\";\nEND")
                       .arg(o.name, sqlName(parent), sqlName(table), key);
        list.push_back(o);
    }
    return list;
}

QString aliasOf(const QString& table)
{
    for (const Table& t : kTables) {
        if (QString::fromUtf8(t.name) == table)
            return QString::fromUtf8(t.alias);
    }
    return QString();
}

// A row's ID that rows of another table name (a ParentKey, a Link, or a column that names it by
// its ID) does not change while one names it: the rows would be left naming nothing, or another
// row. The server's foreign keys refuse it too, with a message of their own.
std::vector<SchemaObject> keptIds(const Table& t, EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Column& c : t.columns) {
        if (!c.references)
            continue;
        const QString child = QString::fromUtf8(t.name);
        const QString parent = QString::fromUtf8(c.references);
        const QString named = QStringLiteral("EXISTS (SELECT 1 FROM %1 n WHERE n.%2 = OLD.\"ID\")")
                                  .arg(sqlName(child), sqlName(QString::fromUtf8(c.name)));
        const QString message = QStringLiteral("%1 的 ID 正被%2使用, 不能修改!").arg(parent, child);
        const QString name = QStringLiteral("cr_%1_id_named_by_%2").arg(aliasOf(parent), QString::fromUtf8(t.alias));
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = name;
        o.table = parent;
        if (engine == EngineKind::Sqlite) {
            o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE UPDATE OF \"ID\" ON %2 WHEN OLD.\"ID\" IS NOT "
                                      "NEW.\"ID\" BEGIN\n  SELECT RAISE(ABORT, %3) WHERE %4;\nEND")
                           .arg(name, sqlName(parent), sqlText(message), named);
            list.push_back(o);
            continue;
        }
        SchemaObject f;
        f.type = SchemaObjectType::Function;
        f.name = name;
        f.table = parent;
        f.body = QStringLiteral("\nBEGIN\n  IF OLD.\"ID\" IS DISTINCT FROM NEW.\"ID\" AND %1 THEN RAISE EXCEPTION %2 "
                                "USING ERRCODE = 'check_violation'; END IF;\n  RETURN NEW;\nEND\n")
                     .arg(named, sqlText(message));
        f.create = QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $body$%2$body$")
                       .arg(name, f.body);
        list.push_back(f);
        o.function = name;
        o.triggerType = postgresTriggerType(QStringLiteral("BEFORE UPDATE"), true);
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE UPDATE OF \"ID\" ON %2 FOR EACH ROW EXECUTE FUNCTION "
                                  "\"%1\"()")
                       .arg(name, sqlName(parent));
        list.push_back(o);
    }
    return list;
}

std::vector<SchemaObject> describe(EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Table& t : kTables)
        list.push_back(tableObject(t, engine));
    for (SchemaObject& v : views(engine))
        list.push_back(v);
    for (const Index& index : kIndexes)
        list.push_back(indexObject(index));
    for (SchemaObject& rule : contractRules(engine))
        list.push_back(rule);
    if (engine == EngineKind::Sqlite) {
        for (const Table& t : kTables) {
            for (SchemaObject& guard : replaceGuards(t))
                list.push_back(guard);
            for (SchemaObject& link : parentLinks(t))
                list.push_back(link);
        }
    } else {
        for (SchemaObject& guard : truncateGuards())
            list.push_back(guard);
    }
    // Functions before the triggers that call them (PostgreSQL): each pair in its order.
    for (const Table& t : kTables) {
        for (SchemaObject& kept : keptIds(t, engine))
            list.push_back(kept);
    }
    return list;
}

} // namespace

QString sqlName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString sqlText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString customerTextOf(const QString& row)
{
    QString text = QString::fromUtf8(kCustomerText);
    text.replace(QLatin1String("c."), row + QLatin1Char('.'));
    return text;
}

const std::vector<SchemaObject>& schemaObjects(EngineKind engine)
{
    static const std::vector<SchemaObject> sqlite = describe(EngineKind::Sqlite);
    static const std::vector<SchemaObject> postgres = describe(EngineKind::Postgres);
    return engine == EngineKind::Sqlite ? sqlite : postgres;
}

QString dropStatement(const SchemaObject& o)
{
    switch (o.type) {
    case SchemaObjectType::Table:
        break;
    case SchemaObjectType::View:
        return QStringLiteral("DROP VIEW IF EXISTS %1").arg(sqlName(o.name));
    case SchemaObjectType::Index:
        return QStringLiteral("DROP INDEX IF EXISTS %1").arg(sqlName(o.name));
    case SchemaObjectType::Check:
        return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2").arg(sqlName(o.table), sqlName(o.name));
    case SchemaObjectType::Function:
        return QStringLiteral("DROP FUNCTION IF EXISTS %1() CASCADE").arg(sqlName(o.name));
    case SchemaObjectType::Trigger:
        if (o.function.isEmpty())
            return QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(sqlName(o.name));
        return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(sqlName(o.name), sqlName(o.table));
    }
    return QString();
}

std::vector<SchemaObject> retiredRules(EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Index& index : kRetiredIndexes)
        list.push_back(indexObject(index));
    for (SchemaObject& rule : retiredContractRules(engine))
        list.push_back(rule);
    return list;
}

QString schemaScript(EngineKind engine)
{
    QString script;
    for (const Table& t : kTables) {
        if (t.since == 1)
            script += tableObject(t, engine).create + QStringLiteral(";\n");
    }
    for (const SchemaObject& v : views(engine))
        script += v.create + QStringLiteral(";\n");
    return script;
}
