#include "windows/editors/record_fields.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"
#include "data/value_checks.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QString quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

RecordFields::RecordFields(QWidget* window, QList<EditorField> fields) : m_fields(std::move(fields))
{
    for (const EditorField& field : m_fields)
        m_byColumn.insert(field.column, makeControl(field, window));
}

QWidget* RecordFields::makeControl(const EditorField& field, QWidget* window) const
{
    QWidget* control = nullptr;
    switch (field.kind) {
    case ControlKind::Line:
    case ControlKind::Amount:
        control = new QLineEdit(window);
        break;
    case ControlKind::MultiLine: {
        auto* box = new QPlainTextEdit(window);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setMinimumHeight(twips(1200));
        control = box;
        break;
    }
    case ControlKind::FixedList: {
        auto* box = new QComboBox(window);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(field.items);
        // The preset word, which add mode blanks.
        box->setEditText(field.items.value(0));
        control = box;
        break;
    }
    case ControlKind::DataCombo: {
        auto* box = new usrCombo(window);
        box->setDataSource(field.dataSource, field.dataParams);
        if (!field.lookupColumn.isEmpty())
            box->setLookup(field.lookupColumn);
        control = box;
        break;
    }
    case ControlKind::DateTime:
        control = new DateTimePicker(window);
        break;
    }
    control->setObjectName(field.objectName);
    setTag(control, field.required ? QStringLiteral("1") : QString());
    if (field.shownOnly) {
        if (auto* picker = qobject_cast<DateTimePicker*>(control))
            picker->setReadOnly(true); // neither typing nor the wheel changes it
        else
            control->setEnabled(false);
    }
    return control;
}

const EditorField* RecordFields::field(const QString& column) const
{
    for (const EditorField& f : m_fields) {
        if (f.column == column)
            return &f;
    }
    return nullptr;
}

QWidget* RecordFields::controlNamed(const QString& objectName) const
{
    for (const EditorField& f : m_fields) {
        if (f.objectName == objectName)
            return control(f.column);
    }
    return nullptr;
}

QString RecordFields::text(const QString& column) const
{
    QWidget* w = control(column);
    if (qobject_cast<DateTimePicker*>(w))
        return formatDateTime(dateTime(column));
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    return QString();
}

void RecordFields::setText(const QString& column, const QString& text)
{
    QWidget* w = control(column);
    // A stored text longer than a line edit holds would be cut, and saved cut: the box grows.
    const auto fit = [&text](QLineEdit* line) {
        if (line && text.size() > line->maxLength())
            line->setMaxLength(static_cast<int>(text.size()));
    };
    if (auto* picker = qobject_cast<DateTimePicker*>(w)) {
        // A date that is not there leaves the picker as it is.
        if (const QDateTime value = parseDateTime(text); value.isValid())
            picker->setValue(value);
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        fit(line);
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        fit(combo->lineEdit());
        combo->setEditText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    }
}

double RecordFields::amount(const QString& column) const
{
    return readAmount(text(column)).value_or(0);
}

QDateTime RecordFields::dateTime(const QString& column) const
{
    const auto* picker = control<DateTimePicker>(column);
    if (!picker)
        return QDateTime();
    const QDateTime v = picker->Value();
    return v.addMSecs(-v.time().msec());
}

RecordFields::Load RecordFields::load(const QString& table, qint64 id,
                                      const std::function<void(const RecordSet&)>& more)
{
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select * from %1 where \"ID\"=?").arg(quotedName(table)), {id});
        if (rs.RecordCount() == 0) {
            ShowMsg(QStringLiteral("该记录已不存在,可能已被删除!"), vbInformation);
            return Load::NotFound;
        }
        for (const EditorField& f : m_fields) {
            const int at = rs.fieldIndex(f.column);
            m_loaded.insert(f.column, at < 0 ? QString() : rs.text(0, at).trimmed());
        }
        m_isLoaded = true;
        for (const EditorField& f : m_fields) {
            const QString stored = m_loaded.value(f.column);
            // A number column without a value shows as 0.
            setText(f.column, f.kind == ControlKind::Amount && stored.isEmpty() ? QStringLiteral("0") : stored);
            if (auto* combo = control<usrCombo>(f.column))
                combo->setKeptText(stored);
        }
        if (more)
            more(rs);
        return Load::Loaded;
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取记录失败: ") + e.message(), vbInformation);
        return Load::Failed;
    }
}

QStringList RecordFields::loadedTexts(const QStringList& columns) const
{
    QStringList texts;
    for (const QString& column : columns)
        texts << m_loaded.value(column);
    return texts;
}

QList<FieldChange> RecordFields::changes(const QHash<QString, QString>& current) const
{
    QList<FieldChange> changed;
    if (!m_isLoaded)
        return changed;
    for (const EditorField& f : m_fields) {
        const QString now = current.value(f.column);
        if (now != m_loaded.value(f.column))
            changed << FieldChange{f.column, m_loaded.value(f.column), now};
    }
    return changed;
}

QList<FieldChange> RecordFields::changes() const
{
    QHash<QString, QString> current;
    for (const EditorField& f : m_fields)
        current.insert(f.column, trimmedText(f.column));
    return changes(current);
}

void RecordFields::forgetKeptWords()
{
    for (QWidget* w : m_byColumn) {
        if (auto* combo = qobject_cast<usrCombo*>(w))
            combo->setKeptText(QString());
    }
}

bool RecordFields::checkRequired(const QStringList& firstObjectNames) const
{
    QList<QWidget*> order;
    for (const QString& name : firstObjectNames) {
        if (QWidget* w = controlNamed(name))
            order << w;
    }
    for (const EditorField& f : m_fields) {
        QWidget* w = control(f.column);
        if (!order.contains(w))
            order << w;
    }
    return CheckRequired(order);
}

bool RecordFields::checkOwn(const MoreCheck& more) const
{
    for (const EditorField& f : m_fields) {
        const QString text = trimmedText(f.column);
        const bool numberField = f.check == FieldCheck::Number || f.check == FieldCheck::NumberCharacters;
        QString refusal;
        if (numberField && !IsNumberText(text))
            refusal = QStringLiteral("必须填写数字!");
        else if (f.check == FieldCheck::NonEmpty && text.isEmpty())
            refusal = QStringLiteral("必填项 ") + f.column + QStringLiteral(" 不能为空!");
        else if (f.check == FieldCheck::Date && !text.isEmpty() &&
                 !QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
            refusal = f.column + QStringLiteral(" 必须填写日期, 如 2024-03-15!");
        else if (f.check == FieldCheck::DateTime && !text.isEmpty() && !parseDateTime(text).isValid())
            refusal = f.column + QStringLiteral(" 必须填写日期和时间, 如 2024-03-15 09:30:00!");
        else if (more)
            refusal = more(f, text).value_or(QString());
        // Number characters that make no number ("-", "+.", "1-2") would reach the database
        // and be refused there in its own words. (A number too large to store has been named
        // as such by the window's own check.)
        if (refusal.isEmpty() && f.check == FieldCheck::Number && !text.isEmpty() && !readAmount(text))
            refusal = QStringLiteral("必须填写数字!");
        if (!refusal.isEmpty()) {
            ShowMsg(refusal, vbInformation);
            control(f.column)->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool RecordFields::checkOwnAndStorable() const
{
    return checkOwn([](const EditorField& field, const QString& text) {
        return unstorableValue(field.column, text, field.check == FieldCheck::Number);
    });
}

bool RecordFields::combosChosen(bool keptCounts) const
{
    for (const EditorField& f : m_fields) {
        auto* combo = control<usrCombo>(f.column);
        if (!combo || f.hidden || f.shownOnly || combo->isChosenText(keptCounts))
            continue;
        ShowMsg(QStringLiteral("%1 必须从下拉列表中选择, \"%2\" 不在列表中!").arg(f.column, combo->Text().trimmed()),
                vbInformation);
        combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void RecordFields::layOutPairs(QGridLayout* grid, int columns, int firstRow) const
{
    int cell = 0;
    for (const EditorField& f : m_fields) {
        if (f.hidden || f.kind == ControlKind::MultiLine)
            continue;
        QWidget* field = control(f.column);
        auto* caption = new QLabel(f.label, field->parentWidget());
        caption->setObjectName(QStringLiteral("lbl") + f.objectName);
        caption->setBuddy(field); // names the field in the required-field message
        const int row = firstRow + cell / columns;
        const int col = (cell % columns) * 2;
        grid->addWidget(caption, row, col, Qt::AlignRight);
        grid->addWidget(field, row, col + 1);
        ++cell;
    }
}
