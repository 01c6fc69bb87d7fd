#pragma once
// Opening the rental windows as an opener does, and reaching their controls by name.
#include "common/utilities.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <memory>

namespace fixture {

// Friday 2008-05-02 10:00:00.
inline QDateTime friday()
{
    return QDateTime(QDate(2008, 5, 2), QTime(10, 0));
}

inline void fixClock(const QDateTime& now)
{
    setClock([now] { return now; });
}

template <typename Window> std::unique_ptr<Window> openWindow(const QString& condition = QString())
{
    auto w = std::make_unique<Window>();
    setTag(w.get(), condition);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window did not become active");
    return w;
}

inline QString condition(qint64 id)
{
    return QStringLiteral(" ID=") + QString::number(id);
}

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline QLineEdit* line(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}
inline usrCombo* combo(QWidget* w, const char* name)
{
    return child<usrCombo>(w, name);
}
inline DateTimePicker* picker(QWidget* w, const char* name)
{
    return child<DateTimePicker>(w, name);
}
inline QPushButton* button(QWidget* w, const char* name)
{
    return child<QPushButton>(w, name);
}
inline QString label(QWidget* w, const char* name)
{
    return child<QLabel>(w, name)->text();
}

// The questions after a contract is stored and after it is settled; the stored number shows as N.
inline const QString kAgreementOffer = QStringLiteral("租车合同已保存, 合同编号: N\n是否打印租车合同?");
inline const QString kReceiptOffer = QStringLiteral("还车结算已保存, 是否打印还车结算单?");
inline QStringList numbersHidden(QStringList texts)
{
    static const QRegularExpression number(QStringLiteral("合同编号: \\d+"));
    for (QString& t : texts)
        t.replace(number, QStringLiteral("合同编号: N"));
    return texts;
}

} // namespace fixture
