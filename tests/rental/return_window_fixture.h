#pragma once
// Helpers shared by the return settlement tests: a contract rented out and the fields read back.
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QApplication>
#include <QMainWindow>
#include <QWheelEvent>

using namespace fixture;

namespace return_window {

const QDateTime kMonday = QDateTime(QDate(2008, 5, 5), QTime(10, 0));

qint64 rentedOut(const Office& o, double received)
{
    rental::ContractValues c = sampleContract(QStringLiteral("2008050210000050"), QStringLiteral("京A12345"), o.zhang);
    c.received = received;
    if (!rental::rentOut(gCurrentDb(), c).ok())
        qFatal("contract not stored");
    return contractId(gCurrentDb(), c.number);
}

QString column(qint64 id, const char* name)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"%1\" from \"汽车租赁信息\" where \"ID\"=?").arg(QString::fromUtf8(name)), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0);
}

QString summary(QWidget* w)
{
    return child<QPlainTextEdit>(w, "Text1")->toPlainText();
}

} // namespace return_window
