#include "windows/controls/usr_combo.h"

#include "common/prompts.h"
#include "data/session.h"
#include "windows/support/window_utils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

namespace {
// Set while a refused combo takes the focus back: the control that had just received the focus
// loses it again, and must not run its own check then (one refusal at a time).
bool gRestoringFocus = false;
int gRefusals = 0;
} // namespace

bool usrCombo::refusalInProgress()
{
    return gRefusals > 0;
}

usrCombo::usrCombo(QWidget* parent)
    : QComboBox(parent), m_dataSource(QStringLiteral("Select \"别名\" from \"DataString\""))
{
    setEditable(true);
    // Enter moves on; it must not add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setFixedHeight(twips(kHeightTwips));
    setCurrentIndex(-1);
}

void usrCombo::setText(const QString& text)
{
    setEditText(text);
}

void usrCombo::setDataSource(const QString& sql, const QVariantList& params)
{
    m_dataSource = sql;
    m_params = params;
}

void usrCombo::setLookup(const QString& column, int limit)
{
    m_lookupColumn = column;
    m_lookupLimit = std::max(1, limit);
    m_listedFor.reset();
    if (!m_typing) {
        // Asked again once the operator pauses, not at every key.
        m_typing = new QTimer(this);
        m_typing->setSingleShot(true);
        m_typing->setInterval(150);
        connect(m_typing, &QTimer::timeout, this, [this] {
            try {
                listFor(Text());
            } catch (const DbError& e) {
                ShowMsg(QStringLiteral("下拉列表读取失败: ") + e.message(), vbInformation);
            }
        });
        connect(this, &QComboBox::editTextChanged, this, [this] {
            if (lineEdit() && lineEdit()->hasFocus())
                m_typing->start();
        });
    }
}

namespace {
// Case-sensitive "contains", as the check on leaving reads it.
QString containsCondition(const QString& column)
{
    return gCurrentDb().engine() == EngineKind::Postgres ? QStringLiteral("strpos(q.\"%1\", ?) > 0").arg(column)
                                                         : QStringLiteral("instr(q.\"%1\", ?) > 0").arg(column);
}
} // namespace

void usrCombo::listFor(const QString& text) const
{
    if (m_listedFor && *m_listedFor == text)
        return;
    auto* self = const_cast<usrCombo*>(this);
    QVariantList params = m_params;
    params << text;
    const RecordSet rs =
        gCurrentDb().OpenRecordset(QStringLiteral("select q.\"%1\" from (%2) q where %3 limit %4")
                                       .arg(m_lookupColumn, m_dataSource, containsCondition(m_lookupColumn))
                                       .arg(m_lookupLimit),
                                   params);
    QStringList items;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QString value = rs.text(row, 0);
        if (!value.isEmpty())
            items << value;
    }
    // The items change under the operator's hands: the cursor and a selection stay as they were.
    QLineEdit* edit = lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? int(edit->selectedText().size()) : 0;
    const QSignalBlocker blocker(self);
    self->clear();
    self->addItems(items);
    self->setCurrentIndex(-1);
    self->setEditText(text);
    if (edit && selectionStart >= 0 && selectionLength > 0)
        edit->setSelection(selectionStart, selectionLength);
    else if (edit)
        edit->setCursorPosition(cursor);
    m_listedFor = text;
}

bool usrCombo::databaseHas(const QString& text) const
{
    QVariantList params = m_params;
    params << text;
    return gCurrentDb()
               .OpenRecordset(
                   QStringLiteral("select 1 from (%1) q where q.\"%2\" = ? limit 1").arg(m_dataSource, m_lookupColumn),
                   params)
               .RecordCount() > 0;
}

void usrCombo::DataShow()
{
    if (m_dataSource.trimmed().isEmpty())
        return;
    if (isLookup()) {
        m_listedFor.reset();
        listFor(Text());
        return;
    }
    const RecordSet rs = gCurrentDb().OpenRecordset(m_dataSource, m_params);
    const QString text = Text();
    QStringList items;
    if (rs.fieldCount() > 0) {
        for (int row = 0; row < rs.RecordCount(); ++row) {
            const QString value = rs.text(row, 0);
            if (!value.isEmpty())
                items << value;
        }
    }
    // Refilling moves the current item; the operator's text is put back unchanged.
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
    setEditText(text);
}

void usrCombo::TextDataShow()
{
    if (m_dataSource.trimmed().isEmpty())
        return;
    const RecordSet rs = gCurrentDb().OpenRecordset(m_dataSource, m_params);
    if (rs.RecordCount() > 0 && rs.fieldCount() > 0)
        setText(rs.text(0, 0));
}

QString usrCombo::checkText() const
{
    if (isLookup() && !m_dataSource.trimmed().isEmpty())
        listFor(Text());
    QString check;
    for (int i = 0; i < count(); ++i)
        check += itemText(i) + QLatin1Char('|');
    return check;
}

bool usrCombo::passesCheck(const QString& text, const QString& checkText)
{
    return text.isEmpty() || checkText.contains(text, Qt::CaseSensitive);
}

bool usrCombo::isChosenText(bool keptCounts) const
{
    // Blanks around the text are trimmed by the hosts; an item may itself begin with one.
    const auto listed = [&](const QString& t) {
        return findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0 ||
               (keptCounts && !m_kept.isEmpty() && t == m_kept);
    };
    const QString text = Text();
    if (text.trimmed().isEmpty() || listed(text) || listed(text.trimmed()))
        return true;
    return isLookup() && !m_dataSource.trimmed().isEmpty() && (databaseHas(text) || databaseHas(text.trimmed()));
}

void usrCombo::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    try {
        DataShow();
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("下拉列表读取失败: ") + e.message(), vbInformation);
    }
}

void usrCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list, or another window (a message box) becoming active, is no leaving.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (gRestoringFocus || m_refusalPending)
        return;
    if (textPasses()) {
        Q_EMIT NoDataOpenForm();
        return;
    }
    refuseLater();
}

// The refusal runs once the focus change is over: a message box shown in the middle of it would
// leave the control that was being entered (a pressed button) half-done.
void usrCombo::refuseLater()
{
    m_refusalPending = true;
    ++gRefusals;
    QPointer<usrCombo> self(this);
    // Runs even when the combo is gone by then, so the count of refusals stays right.
    QTimer::singleShot(0, qApp, [self] {
        // The message box takes the focus away meanwhile: the flags stay set until it is back.
        if (self && self->isVisible() && !self->textPasses()) {
            ShowMsg(QStringLiteral("必须选中数据,不可以写入!"), vbInformation);
            if (self && self->isVisible()) {
                gRestoringFocus = true;
                self->setFocus(Qt::OtherFocusReason);
                gRestoringFocus = false;
            }
        }
        if (self)
            self->m_refusalPending = false;
        --gRefusals;
    });
}

void usrCombo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        focusNextChild();
        return;
    }
    QComboBox::keyPressEvent(event);
}
