#pragma once
// Helpers shared by the editor framework tests: filling an editor's fields and seeding the
// lookups the master-data editors choose from.
#include "data/record_condition.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/controls/usr_combo.h"
#include "windows/editors/register_editors.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace editor_framework {

// The required-field message names the field by its caption.
QString required(const char* caption)
{
    return QStringLiteral("必填项 %1 不允许为空!").arg(QString::fromUtf8(caption));
}
const QString kNumber = QStringLiteral("必须填写数字!");
const QString kContinue = QStringLiteral("新增记录成功,是否继续新增?");

const QStringList kEditors = {QStringLiteral("frm汽车Edit"),       QStringLiteral("frm客户信息Edit"),
                              QStringLiteral("frm管理员Edit"),     QStringLiteral("frm会员类型Edit"),
                              QStringLiteral("frm销售商信息Edit"), QStringLiteral("frm保险公司信息Edit"),
                              QStringLiteral("frm车库信息Edit")};

// "column=text" pairs into the editor's fields.
void fill(EditorWindow& editor, const QStringList& pairs)
{
    for (const QString& pair : pairs) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        editor.setControlText(pair.left(at), pair.mid(at + 1));
    }
}

// The lists the data-bound combos of the vehicle and customer editors offer.
void seedLookups()
{
    auto& db = gCurrentDb();
    db.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\",\"电话\",\"联系人\") values (?,?,?)"),
              {QStringLiteral("人保"), QStringLiteral("95518"), QStringLiteral("李")});
    db.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"联系人\",\"联系人电话\",\"销售商\") values (?,?,?)"),
              {QStringLiteral("王"), QStringLiteral("010"), QStringLiteral("运通")});
    db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
              {QStringLiteral("20"), QStringLiteral("A01"), QStringLiteral("")});
    db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
              {QStringLiteral("普通会员"), 1});
}

qint64 seedMemberType(const QString& name, const QString& rate)
{
    return insertRow(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                     {name, rate}, QStringLiteral("会员类型信息"));
}

const QStringList kVehicleFull = {"保险=人保",       "车位=A01",      "销售商=运通", "车牌号码=京A1", "车辆类型=轿车",
                                  "车辆名称=帕萨特", "汽车状态=正常", "押金=5000",   "日租金=260",    "周末租金=320",
                                  "周租金=1500",     "月租金=5200",   "超时费用=40"};

QStringList vehicleWith(const QStringList& changes)
{
    QStringList out = kVehicleFull;
    for (const QString& c : changes) {
        const QString column = c.left(c.indexOf(QLatin1Char('=')) + 1);
        for (QString& o : out) {
            if (o.startsWith(column))
                o = c;
        }
    }
    return out;
}

} // namespace editor_framework
