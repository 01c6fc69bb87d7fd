// The customer, member type and mode rules: a customer's member type exists; a customer with an
// open contract, a member type customers name and a mode of an open contract are not deleted;
// a new customer text or member type name is carried to the rows that name it, and a mode of an
// open contract keeps its name.
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

const QString kCustomerInUse = QStringLiteral("该客户有未还车的合同, 不能删除!");
const QString kMemberTypeInUse = QStringLiteral("该会员类型正被客户使用, 不能删除!");
const QString kNoMemberType = QStringLiteral("没有这个会员类型!");
const QString kModeInUse = QStringLiteral("该租赁模式有未还车的合同, 不能删除或改名!");

const Link kMemberType{QStringLiteral("会员类型信息"), QStringLiteral("会员类型名称")};

QString openContractFor(const QString& customerText)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' AND "
                          "k.\"客户ID\" = %1)")
        .arg(customerText);
}

QString carryCustomer()
{
    return carryCustomerInto("汽车租赁信息");
}

QString memberTypeInUse()
{
    return usedBy(QStringLiteral("客户信息"), QStringLiteral("会员类型"), QStringLiteral("OLD.\"会员类型名称\"")) +
           QStringLiteral(" AND ") + soleName(kMemberType);
}

} // namespace

void addCustomerRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;

    // Customers, member types and modes.
    const QString customers = QStringLiteral("客户信息");
    const QString noType = filled(QStringLiteral("NEW.\"会员类型\"")) + QStringLiteral(" AND NOT ") +
                           named(kMemberType, QStringLiteral("NEW.\"会员类型\""));
    r.add(QStringLiteral("cr_customer_insert_check"), QStringLiteral("BEFORE INSERT"), customers, QString(),
          raise(kNoMemberType, noType));
    r.add(QStringLiteral("cr_customer_update_check"), QStringLiteral("BEFORE UPDATE"), customers,
          sqliteIs(changed(QStringLiteral("会员类型"))), raise(kNoMemberType, noType));
    r.add(QStringLiteral("cr_customer_delete_check"), QStringLiteral("BEFORE DELETE"), customers, QString(),
          raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD")))));
    r.add(QStringLiteral("cr_customer_rename"), QStringLiteral("AFTER UPDATE"), customers,
          QStringLiteral("%1 IS NOT %2")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW"))),
          carryCustomer());
    r.add(QStringLiteral("cr_member_type_delete_check"), QStringLiteral("BEFORE DELETE"), kMemberType.table, QString(),
          raise(kMemberTypeInUse, memberTypeInUse()));
    r.add(QStringLiteral("cr_member_type_rename"), QStringLiteral("AFTER UPDATE"), kMemberType.table,
          QStringLiteral("COALESCE(OLD.\"会员类型名称\", '') IS NOT COALESCE(NEW.\"会员类型名称\", '')"),
          carryName(kMemberType, customers, QStringLiteral("会员类型"), true));
    const QString modeInUse = QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' "
                                             "AND k.\"租赁模式\" = OLD.\"租赁模式\")");
    r.add(QStringLiteral("cr_mode_delete_check"), QStringLiteral("BEFORE DELETE"), kMode.table, QString(),
          raise(kModeInUse, modeInUse));
    r.add(QStringLiteral("cr_mode_rename_check"), QStringLiteral("BEFORE UPDATE"), kMode.table,
          sqliteIs(changed(QStringLiteral("租赁模式"))), raise(kModeInUse, modeInUse));
}

void addCustomerRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    const auto lock = [](const auto&... a) { return PostgresRules::lockOrRaise(a...); };

    // Customers, member types and modes.
    const QString customers = QStringLiteral("客户信息");
    r.add(QStringLiteral("cr_customer_check"), QStringLiteral("BEFORE INSERT OR UPDATE"), customers,
          QStringLiteral("  IF %1 AND (TG_OP = 'INSERT' OR NEW.\"会员类型\" IS DISTINCT FROM OLD.\"会员类型\") THEN\n%2"
                         "  END IF;\n")
              .arg(filled(QStringLiteral("NEW.\"会员类型\"")),
                   lock(kNoMemberType, QStringLiteral("\"会员类型信息\""),
                        QStringLiteral("\"会员类型名称\" = NEW.\"会员类型\""))),
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_customer_delete_check"), QStringLiteral("BEFORE DELETE"), customers,
          raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD")))), QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_customer_rename"), QStringLiteral("AFTER UPDATE"), customers,
          QStringLiteral("  IF %1 IS DISTINCT FROM %2 THEN\n    %3  END IF;\n")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW")), carryCustomer()),
          QStringLiteral("NULL"));
    r.add(QStringLiteral("cr_member_type_delete_check"), QStringLiteral("BEFORE DELETE"), kMemberType.table,
          raise(kMemberTypeInUse, memberTypeInUse()), QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_member_type_rename"), QStringLiteral("AFTER UPDATE"), kMemberType.table,
          QStringLiteral("  IF OLD.\"会员类型名称\" IS DISTINCT FROM NEW.\"会员类型名称\" THEN\n    %1  END IF;\n")
              .arg(carryName(kMemberType, customers, QStringLiteral("会员类型"), true)),
          QStringLiteral("NULL"));
    r.add(QStringLiteral("cr_mode_check"), QStringLiteral("BEFORE UPDATE OR DELETE"), kMode.table,
          QStringLiteral("  IF TG_OP = 'DELETE' OR %1 THEN\n%2  END IF;\n  IF TG_OP = 'DELETE' THEN\n    RETURN OLD;\n"
                         "  END IF;\n")
              .arg(changed(QStringLiteral("租赁模式")),
                   raise(kModeInUse, QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = "
                                                    "'出租' AND k.\"租赁模式\" = OLD.\"租赁模式\")"))),
          QStringLiteral("NEW"));
}

} // namespace schemarules
