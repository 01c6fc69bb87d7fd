#include "windows/editors/editor_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/action_log.h"
#include "data/session.h"
#include "data/value_checks.h"
#include "rental/core/amounts.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Never null, so that an empty field is stored as '' and not as a missing value.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

EditorWindow::EditorWindow(EditorDefinition definition, QWidget* parent)
    : RecordWindow(parent), m_def(std::move(definition))
{
    setObjectName(m_def.windowName);
    setWindowTitle(m_def.caption);
    setTag(this, QString());
    buildWindow();
}

void EditorWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    const EditorButtons buttons = addEditorButtons(outer);
    m_close = buttons.close;
    m_addNew = buttons.addNew;
    m_save = buttons.save;
    m_delete = buttons.remove;
    m_delete->setVisible(m_def.deleteVisible);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addNew, &QPushButton::clicked, this, &EditorWindow::addNew);
    connect(m_save, &QPushButton::clicked, this, &EditorWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &EditorWindow::deleteRecord);

    auto* grid = new QGridLayout;
    const int columns = qMax(1, m_def.columns);
    int cell = 0;
    int labelNo = 0;
    for (const EditorField& field : m_def.fields) {
        auto* label = new QLabel(field.label, this);
        label->setObjectName(QStringLiteral("Label%1").arg(++labelNo));
        QWidget* control = makeControl(field);
        label->setBuddy(control); // names the field in the required-field message
        m_byColumn.insert(field.column, control);
        if (field.hidden) {
            label->hide();
            control->hide();
            continue;
        }
        if (field.kind == ControlKind::MultiLine) {
            // A description takes a whole row of its own.
            if (cell % columns != 0)
                cell += columns - cell % columns;
            const int row = cell / columns;
            grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignRight);
            grid->addWidget(control, row, 1, 1, columns * 2 - 1);
            cell += columns;
            continue;
        }
        const int row = cell / columns;
        const int col = (cell % columns) * 2;
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(control, row, col + 1);
        ++cell;
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnMinimumWidth(c * 2 + 1, 180);
    outer->addLayout(grid);

    addRequiredNote(outer);
}

QWidget* EditorWindow::makeControl(const EditorField& field)
{
    QWidget* control = nullptr;
    switch (field.kind) {
    case ControlKind::Line:
        control = new QLineEdit(this);
        break;
    case ControlKind::MultiLine: {
        auto* box = new QPlainTextEdit(this);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setMinimumHeight(twips(1200));
        control = box;
        break;
    }
    case ControlKind::FixedList: {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(field.items);
        // The preset word, which add mode blanks.
        box->setEditText(field.items.value(0));
        control = box;
        break;
    }
    case ControlKind::DataCombo: {
        auto* box = new usrCombo(this);
        box->setDataSource(field.dataSource, field.dataParams);
        control = box;
        break;
    }
    }
    control->setObjectName(field.objectName);
    setTag(control, field.required ? QStringLiteral("1") : QString());
    return control;
}

QWidget* EditorWindow::control(const QString& objectName) const
{
    for (QWidget* w : m_byColumn) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

QWidget* EditorWindow::controlOfColumn(const QString& column) const
{
    return m_byColumn.value(column);
}

QString EditorWindow::controlText(const QString& column) const
{
    QWidget* w = controlOfColumn(column);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    return QString();
}

void EditorWindow::setControlText(const QString& column, const QString& text)
{
    QWidget* w = controlOfColumn(column);
    // A stored text longer than a line edit holds would be cut, and saved cut: the box grows.
    const auto fit = [&text](QLineEdit* line) {
        if (line && text.size() > line->maxLength())
            line->setMaxLength(static_cast<int>(text.size()));
    };
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        fit(line);
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        fit(combo->lineEdit());
        combo->setEditText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    }
}

void EditorWindow::activate()
{
    m_recordId = recordConditionKey();
    m_editMode = m_recordId.has_value();
    if (m_editMode) {
        loadRecord();
    } else {
        m_save->setEnabled(false);
        m_delete->setEnabled(false);
        ClearControls(this);
    }
    for (const EditorField& field : m_def.fields) {
        if (!field.hidden) {
            controlOfColumn(field.column)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void EditorWindow::loadRecord()
{
    try {
        const RecordSet rs = gCurrentDb().OpenRecordset(
            QStringLiteral("select * from %1 where \"ID\"=?").arg(quotedName(m_def.table)), {*m_recordId});
        if (rs.RecordCount() == 0) {
            ShowMsg(QStringLiteral("该记录已不存在,可能已被删除!"), vbInformation);
            return;
        }
        for (const EditorField& field : m_def.fields) {
            const int at = rs.fieldIndex(field.column);
            m_values.insert(field.column, at < 0 ? QString() : rs.text(0, at).trimmed());
        }
        m_loaded = m_values;
        for (const EditorField& field : m_def.fields) {
            setControlText(field.column, m_values.value(field.column));
            if (auto* combo = qobject_cast<usrCombo*>(controlOfColumn(field.column)))
                combo->setKeptText(m_values.value(field.column));
        }
        afterLoad();
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取记录失败: ") + e.message(), vbInformation);
    }
}

bool EditorWindow::isChkValuse()
{
    QList<QWidget*> order;
    for (const QString& name : m_def.requiredOrder) {
        if (QWidget* w = control(name))
            order << w;
    }
    for (const EditorField& field : m_def.fields) {
        QWidget* w = controlOfColumn(field.column);
        if (!order.contains(w))
            order << w;
    }
    if (!CheckRequired(order))
        return false;

    for (const EditorField& field : m_def.fields) {
        const QString text = controlText(field.column).trimmed();
        const bool number = field.check == FieldCheck::Number;
        QString refusal;
        if (number && !IsNumberText(text))
            refusal = QStringLiteral("必须填写数字!");
        // A number too large to store is told so, not that it is no number.
        else if (const std::optional<QString> unstorable = unstorableValue(field.column, text, number))
            refusal = *unstorable;
        // Number characters that make no number ("-", "+.", "1-2") would reach the database
        // and be refused there in its own words.
        else if (number && !text.isEmpty() && !rental::readAmount(text))
            refusal = QStringLiteral("必须填写数字!");
        else if (field.check == FieldCheck::NonEmpty && text.isEmpty())
            refusal = QStringLiteral("必填项 ") + field.column + QStringLiteral(" 不能为空!");
        if (!refusal.isEmpty()) {
            ShowMsg(refusal, vbInformation);
            controlOfColumn(field.column)->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!combosChosen(true))
        return false;
    for (const EditorField& field : m_def.fields)
        m_values.insert(field.column, controlText(field.column).trimmed());
    return true;
}

bool EditorWindow::combosChosen(bool keptCounts)
{
    for (const EditorField& field : m_def.fields) {
        auto* combo = qobject_cast<usrCombo*>(controlOfColumn(field.column));
        if (!combo || field.hidden || combo->isChosenText(keptCounts))
            continue;
        ShowMsg(
            QStringLiteral("%1 必须从下拉列表中选择, \"%2\" 不在列表中!").arg(field.column, combo->Text().trimmed()),
            vbInformation);
        combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

std::optional<QString> EditorWindow::staleRecord(clsCurrentDb& db)
{
    QStringList columns;
    for (const EditorField& field : m_def.fields)
        columns << quotedName(field.column);
    // On the server the row stays locked until the save is over, so nobody changes it between
    // this reading and the update.
    const QString lock = db.engine() == EngineKind::Postgres ? QStringLiteral(" for update") : QString();
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select %1 from %2 where \"ID\"=?%3")
                                              .arg(columns.join(QLatin1Char(',')), quotedName(m_def.table), lock),
                                          {*m_recordId});
    if (rs.RecordCount() == 0)
        return QStringLiteral("该记录已不存在,可能已被删除,未能保存!");
    for (int c = 0; c < m_def.fields.size(); ++c) {
        if (rs.text(0, c).trimmed() != m_loaded.value(m_def.fields[c].column))
            return QStringLiteral("该记录在您打开之后已被修改 (%1), 未能保存! 请关闭窗口, 重新打开后再修改。")
                .arg(m_def.fields[c].column);
    }
    return std::nullopt;
}

std::optional<QString> EditorWindow::beforeWrite(Action, clsCurrentDb&)
{
    return std::nullopt;
}

QVariant EditorWindow::boundValue(const EditorField& field, Action action)
{
    if (action == Action::Add && field.emptyOnAdd)
        return QStringLiteral("");
    return textValue(m_values.value(field.column));
}

bool EditorWindow::write(Action action, const QString& failurePrefix)
{
    const QString table = quotedName(m_def.table);
    QString sql;
    QVariantList params;
    if (action == Action::Delete) {
        sql = QStringLiteral("delete from %1 where \"ID\"=?").arg(table);
    } else {
        QStringList columns, marks;
        for (const EditorField& field : m_def.fields) {
            // A save writes back only what the operator changed.
            if (action == Action::Save && !writtenOnSave(field))
                continue;
            columns << quotedName(field.column);
            params << boundValue(field, action);
        }
        if (action == Action::Add) {
            marks.fill(QStringLiteral("?"), columns.size());
            sql = QStringLiteral("insert into %1 (%2) values (%3) returning \"ID\"")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        } else {
            for (QString& c : columns)
                c += QStringLiteral("=?");
            sql = QStringLiteral("update %1 set %2 where \"ID\"=?").arg(table, columns.join(QLatin1Char(',')));
        }
    }
    if (action != Action::Add)
        params << *m_recordId;

    std::optional<QString> refusal;
    try {
        clsCurrentDb& db = gCurrentDb();
        WriteTransaction tx(db);
        if (action == Action::Save)
            refusal = staleRecord(db);
        if (!refusal)
            refusal = beforeWrite(action, db);
        // A save with nothing changed has nothing to write.
        const bool nothingToSave = action == Action::Save && params.size() == 1;
        if (!refusal && !nothingToSave) {
            if (action == Action::Add)
                logAdded(db, db.OpenRecordset(sql, params));
            else
                refusal = runLogged(db, action, sql, params);
        }
        if (!refusal)
            tx.commit();
    } catch (const DbError& e) {
        ShowMsg(failurePrefix + e.message(), vbInformation);
        return false;
    } catch (const std::exception& e) {
        ShowMsg(failurePrefix + QString::fromUtf8(e.what()), vbInformation);
        return false;
    }
    // Shown once the transaction is over, so that no other workstation waits on the message.
    if (refusal) {
        ShowMsg(*refusal, vbInformation);
        return false;
    }
    return true;
}

void EditorWindow::logAdded(clsCurrentDb& db, const RecordSet& added)
{
    const auto id = static_cast<qint64>(added.number(0, 0));
    logRecordChange(db, m_def.table, id, actionlog::added, {}, readRowTexts(db, m_def.table, id));
}

std::optional<QString> EditorWindow::runLogged(clsCurrentDb& db, Action action, const QString& sql,
                                               const QVariantList& params)
{
    const RowTexts before = readRowTexts(db, m_def.table, *m_recordId);
    const int changed = db.ExeSql(sql, params);
    if (action == Action::Save && changed == 0)
        return QStringLiteral("该记录已不存在,可能已被删除,未能保存!");
    if (changed == 0)
        return std::nullopt; // deleted elsewhere meanwhile: nothing was done here
    const bool deleted = action == Action::Delete;
    logRecordChange(db, m_def.table, *m_recordId, deleted ? actionlog::deleted : actionlog::saved, before,
                    deleted ? RowTexts() : readRowTexts(db, m_def.table, *m_recordId));
    return std::nullopt;
}

void EditorWindow::addNew()
{
    if (usrCombo::refusalInProgress() || !isChkValuse() || !combosChosen(false))
        return;
    if (!write(Action::Add, QStringLiteral("新增记录失败: ")))
        return;
    if (ShowMsg(QStringLiteral("新增记录成功,是否继续新增?"), vbYesNo + vbQuestion) == vbYes) {
        ClearControls(this);
        // The words kept for the opened record do not belong to the next one.
        for (QWidget* w : m_byColumn) {
            if (auto* combo = qobject_cast<usrCombo*>(w))
                combo->setKeptText(QString());
        }
    } else
        accept();
}

void EditorWindow::save()
{
    if (!m_editMode || usrCombo::refusalInProgress() || !isChkValuse())
        return;
    if (write(Action::Save, QStringLiteral("保存记录失败: ")))
        accept();
}

void EditorWindow::deleteRecord()
{
    if (usrCombo::refusalInProgress())
        return;
    if (ShowMsg(QStringLiteral("是否删除该记录?"), vbYesNo + vbQuestion) != vbYes)
        return;
    if (!m_editMode) {
        ShowMsg(QStringLiteral("新增模式,无法删除指定记录!"), vbInformation);
        return;
    }
    if (write(Action::Delete, QStringLiteral("删除记录失败: ")))
        accept();
}
