#pragma once
// Helpers shared by the rental contract editor tests: the combo boxes' items, choosing a
// vehicle and customer, and a contract rented out.
#include "rental/rental_edit_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include "windows/support/widget_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace fixture;

namespace rental_edit {

const QString kRaised = QStringLiteral("租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用");
const QString kContinue = QStringLiteral("新增记录成功,是否继续新增?");

QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Vehicle, customer and daily mode chosen; both pickers stay at the opening time.
void choose(QWidget* w, const QString& plate, const QString& customer, const QString& mode = modes::daily)
{
    combo(w, "Text3")->setText(plate);
    combo(w, "Text4")->setText(customer);
    combo(w, "Text5")->setText(mode);
    child<QComboBox>(w, "Text8")->setEditText(status::papersComplete);
}

struct Contract
{
    qint64 id;
    rental::ContractValues values;
};

// An open contract for 京A12345, Friday to Monday: rent 810, paid 5810.
Contract rentedOut(const Office& o)
{
    Contract c{0, sampleContract(QStringLiteral("2008050109300051"), QStringLiteral("京A12345"), o.zhang)};
    if (!rental::rentOut(gCurrentDb(), c.values).ok())
        qFatal("contract not stored");
    c.id = contractId(gCurrentDb(), c.values.number);
    return c;
}

QString column(qint64 id, const char* name)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"%1\" from \"汽车租赁信息\" where \"ID\"=?").arg(QString::fromUtf8(name)), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0);
}

} // namespace rental_edit
