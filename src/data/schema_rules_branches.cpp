// The chain's rules on its branches: every branch a row names exists (on PostgreSQL locked while
// the writer runs, so a delete on another workstation waits for it and then sees the row); a
// branch is not deleted, nor its ID changed, while anything names it, and the last one stays;
// every new car gets its row of 车辆网点 at the first branch (the program then places it at the
// workstation's); a car's branch changes by hand only while it is neither out nor on its way.
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

const QString kNoBranch = QStringLiteral("没有这个网点!");
const QString kBranchUsed = QStringLiteral("该网点还有车辆、合同、预约、调车记录或异地还车费, 不能删除或修改编号!");
const QString kLastBranch = QStringLiteral("至少要保留一个网点, 不能删除!");
const QString kCarBusy = QStringLiteral("该车已租出或正在调车途中, 不能更改所在网点!");

// The branch columns of each table that names branches.
struct BranchColumns
{
    const char* table;
    const char* alias;
    std::vector<const char*> columns;
};

const std::vector<BranchColumns>& branchColumns()
{
    static const std::vector<BranchColumns> list = {
        {"车辆网点", "vehicle_branch", {"所属网点ID", "当前网点ID"}},
        {"调车记录", "transfer", {"调出网点ID", "调入网点ID"}},
        {"合同条款", "contract_terms", {"取车网点ID", "还车网点ID", "实际还车网点ID"}},
        {"预约信息", "reservation", {"取车网点ID", "还车网点ID"}},
        {"异地还车费", "one_way_fee", {"取车网点ID", "还车网点ID"}},
    };
    return list;
}

QString column(const char* name)
{
    return sqlName(QString::fromUtf8(name));
}

// A row of any table naming the branch OLD.
QString branchNamed()
{
    QStringList uses;
    for (const BranchColumns& t : branchColumns()) {
        QStringList any;
        for (const char* c : t.columns)
            any << QStringLiteral("u.%1 = OLD.\"ID\"").arg(column(c));
        uses << QStringLiteral("EXISTS (SELECT 1 FROM %1 u WHERE %2)")
                    .arg(sqlName(QString::fromUtf8(t.table)), any.join(QStringLiteral(" OR ")));
    }
    return QLatin1Char('(') + uses.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

const QString kOtherBranch = QStringLiteral("EXISTS (SELECT 1 FROM \"网点信息\" b WHERE b.\"ID\" <> OLD.\"ID\")");

// The car of a 车辆网点 row is out on a contract or on its way to another branch.
const QString kCarOutOrMoving = QStringLiteral(
    "(EXISTS (SELECT 1 FROM \"车辆信息\" w JOIN \"汽车租赁信息\" k ON k.\"车牌ID\" = w.\"车牌号码\" AND "
    "k.\"合同状态\" = '出租' WHERE w.\"ID\" = NEW.\"车辆ID\") OR EXISTS (SELECT 1 FROM \"调车记录\" t WHERE "
    "t.\"车辆ID\" = NEW.\"车辆ID\" AND t.\"调车状态\" = '在途'))");

const QString kPlaceNewCar =
    QStringLiteral("INSERT INTO \"车辆网点\" (\"车辆ID\", \"所属网点ID\", \"当前网点ID\") SELECT NEW.\"ID\", b.\"ID\", "
                   "b.\"ID\" FROM \"网点信息\" b ORDER BY b.\"ID\" LIMIT 1;\n");

QString exists(const char* c)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"网点信息\" b WHERE b.\"ID\" = NEW.%1)").arg(column(c));
}

} // namespace

void addBranchRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;
    for (const BranchColumns& t : branchColumns()) {
        QString onInsert, onUpdate;
        for (const char* c : t.columns) {
            const QString missing = QStringLiteral("NEW.%1 IS NOT NULL AND NOT %2").arg(column(c), exists(c));
            onInsert += raise(kNoBranch, missing);
            onUpdate += raise(kNoBranch, changed(QString::fromUtf8(c)) + QStringLiteral(" AND ") + missing);
        }
        const QString table = QString::fromUtf8(t.table);
        const QString alias = QString::fromUtf8(t.alias);
        r.add(QStringLiteral("cr_%1_branch_insert").arg(alias), QStringLiteral("BEFORE INSERT"), table, QString(),
              onInsert);
        r.add(QStringLiteral("cr_%1_branch_update").arg(alias), QStringLiteral("BEFORE UPDATE"), table, QString(),
              onUpdate);
    }
    const QString branches = QStringLiteral("网点信息");
    r.add(QStringLiteral("cr_branch_delete"), QStringLiteral("BEFORE DELETE"), branches, QString(),
          raise(kLastBranch, QStringLiteral("NOT ") + kOtherBranch) + raise(kBranchUsed, branchNamed()));
    r.add(QStringLiteral("cr_branch_id_kept"), QStringLiteral("BEFORE UPDATE OF \"ID\""), branches,
          QStringLiteral("OLD.\"ID\" IS NOT NEW.\"ID\""), raise(kBranchUsed, branchNamed()));
    r.add(QStringLiteral("cr_vehicle_place_new"), QStringLiteral("AFTER INSERT"), QStringLiteral("车辆信息"), QString(),
          QStringLiteral("  ") + kPlaceNewCar);
    r.add(QStringLiteral("cr_vehicle_branch_move"), QStringLiteral("BEFORE UPDATE OF \"当前网点ID\""),
          QStringLiteral("车辆网点"), QStringLiteral("OLD.\"当前网点ID\" IS NOT NEW.\"当前网点ID\""),
          raise(kCarBusy, kCarOutOrMoving));
}

void addBranchRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    for (const BranchColumns& t : branchColumns()) {
        QString body;
        for (const char* c : t.columns) {
            body += QStringLiteral("  IF NEW.%1 IS NOT NULL AND (TG_OP = 'INSERT' OR %2) THEN\n%3  END IF;\n")
                        .arg(column(c), changed(QString::fromUtf8(c)),
                             PostgresRules::lockOrRaise(kNoBranch, QStringLiteral("\"网点信息\""),
                                                        QStringLiteral("\"ID\" = NEW.%1").arg(column(c))));
        }
        r.add(QStringLiteral("cr_%1_branch").arg(QString::fromUtf8(t.alias)), QStringLiteral("BEFORE INSERT OR UPDATE"),
              QString::fromUtf8(t.table), body, QStringLiteral("NEW"));
    }
    const QString branches = QStringLiteral("网点信息");
    // Every branch held, so that two workstations deleting the last two one each follow one
    // another and the second finds the first's gone.
    r.add(QStringLiteral("cr_branch_delete"), QStringLiteral("BEFORE DELETE"), branches,
          QStringLiteral("  PERFORM 1 FROM \"网点信息\" FOR UPDATE;\n") +
              raise(kLastBranch, QStringLiteral("NOT ") + kOtherBranch) + raise(kBranchUsed, branchNamed()),
          QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_branch_id_kept"), QStringLiteral("BEFORE UPDATE OF \"ID\""), branches,
          raise(kBranchUsed, QStringLiteral("OLD.\"ID\" IS DISTINCT FROM NEW.\"ID\" AND ") + branchNamed()),
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_vehicle_place_new"), QStringLiteral("AFTER INSERT"), QStringLiteral("车辆信息"),
          QStringLiteral("  ") + kPlaceNewCar, QStringLiteral("NULL"));
    // The car's row held first, like a rent-out and a transfer hold it.
    r.add(QStringLiteral("cr_vehicle_branch_move"), QStringLiteral("BEFORE UPDATE OF \"当前网点ID\""),
          QStringLiteral("车辆网点"),
          QStringLiteral("  IF OLD.\"当前网点ID\" IS DISTINCT FROM NEW.\"当前网点ID\" THEN\n"
                         "    PERFORM 1 FROM \"车辆信息\" WHERE \"ID\" = NEW.\"车辆ID\" FOR UPDATE;\n") +
              raise(kCarBusy, kCarOutOrMoving) + QStringLiteral("  END IF;\n"),
          QStringLiteral("NEW"));
}

} // namespace schemarules
