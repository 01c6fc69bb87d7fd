#include "windows/editors/editor_window.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/action_log.h"
#include "data/session.h"
#include "data/value_checks.h"
#include "windows/controls/usr_combo.h"
#include "windows/editors/linked_fields.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Never null, so that an empty field is stored as '' and not as a missing value.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

EditorWindow::EditorWindow(EditorDefinition definition, QWidget* parent)
    : RecordWindow(definition.windowName, definition.caption, parent), m_def(std::move(definition))
{
    buildWindow();
}

EditorWindow::~EditorWindow() = default;

LinkedFields* EditorWindow::linkedGroup(const QString& table) const
{
    for (const auto& linked : m_linked) {
        if (linked->group().table == table)
            return linked.get();
    }
    return nullptr;
}

void EditorWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    addEditorButtons(outer);
    m_delete->setVisible(m_def.deleteVisible);
    connect(m_addNew, &QPushButton::clicked, this, &EditorWindow::addNew);
    connect(m_save, &QPushButton::clicked, this, &EditorWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &EditorWindow::deleteRecord);

    const RecordFields& made = makeFields(m_def.fields);
    auto* grid = new QGridLayout;
    const int columns = qMax(1, m_def.columns);
    int cell = 0;
    int labelNo = 0;
    for (const EditorField& field : m_def.fields) {
        auto* label = new QLabel(field.label, this);
        label->setObjectName(QStringLiteral("Label%1").arg(++labelNo));
        QWidget* control = made.control(field.column);
        label->setBuddy(control); // names the field in the required-field message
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
    for (const LinkedGroup& group : m_def.linked) {
        m_linked.push_back(std::make_unique<LinkedFields>(this, group));
        outer->addWidget(m_linked.back()->box());
    }

    addRequiredNote(outer);
}

void EditorWindow::activate()
{
    if (takeRecordCondition()) {
        loadRecord();
    } else {
        ClearControls(this);
        for (const auto& linked : m_linked)
            linked->reset();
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
    if (fields().load(m_def.table, *recordId()) != RecordFields::Load::Loaded)
        return;
    m_values = fields().loadedTexts();
    for (const auto& linked : m_linked)
        linked->load(*recordId());
    afterLoad();
}

bool EditorWindow::isChkValuse()
{
    if (!fields().checkRequired(m_def.requiredOrder))
        return false;
    if (!fields().checkOwnAndStorable() || !fields().combosChosen(true))
        return false;
    for (const EditorField& field : m_def.fields)
        m_values.insert(field.column, fields().trimmedText(field.column));
    for (const auto& linked : m_linked) {
        if (!linked->check())
            return false;
    }
    return checkMore();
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
                                          {*recordId()});
    if (rs.RecordCount() == 0)
        return QStringLiteral("该记录已不存在,可能已被删除,未能保存!");
    for (int c = 0; c < m_def.fields.size(); ++c) {
        if (rs.text(0, c).trimmed() != loadedValue(m_def.fields[c].column))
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
        params << *recordId();

    std::optional<QString> refusal;
    try {
        clsCurrentDb& db = gCurrentDb();
        onceMoreOnConflict(db, [&] {
            refusal.reset();
            WriteTransaction tx(db);
            if (action == Action::Save)
                refusal = staleRecord(db);
            if (!refusal)
                refusal = beforeWrite(action, db);
            // A save with nothing changed has nothing to write.
            const bool nothingToSave = action == Action::Save && params.size() == 1;
            std::optional<qint64> written = recordId();
            if (action == Action::Delete && !refusal) {
                for (const auto& linked : m_linked)
                    linked->readBeforeDelete(db, *recordId());
            }
            if (!refusal && !nothingToSave) {
                if (action == Action::Add) {
                    const RecordSet added = db.OpenRecordset(sql, params);
                    written = static_cast<qint64>(added.number(0, 0));
                    logAdded(db, added);
                    refusal = afterAdd(db, *written);
                } else {
                    refusal = runLogged(db, action, sql, params);
                }
            }
            // The second groups' rows go with the record: written with it, deleted by the database.
            for (const auto& linked : m_linked) {
                if (refusal)
                    break;
                if (action == Action::Delete)
                    linked->logDeleted(db);
                else
                    refusal = linked->write(db, *written);
            }
            if (!refusal)
                tx.commit();
        });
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
    const RowTexts before = readRowTexts(db, m_def.table, *recordId());
    const int changed = db.ExeSql(sql, params);
    if (action == Action::Save && changed == 0)
        return QStringLiteral("该记录已不存在,可能已被删除,未能保存!");
    if (changed == 0)
        return std::nullopt; // deleted elsewhere meanwhile: nothing was done here
    const bool deleted = action == Action::Delete;
    logRecordChange(db, m_def.table, *recordId(), deleted ? actionlog::deleted : actionlog::saved, before,
                    deleted ? RowTexts() : readRowTexts(db, m_def.table, *recordId()));
    return std::nullopt;
}

void EditorWindow::addNew()
{
    if (usrCombo::refusalInProgress() || !isChkValuse())
        return;
    // The window's own refusal of the record comes before the drop-down lists' newer one.
    if (const std::optional<QString> refusal = refusalBeforeAdd()) {
        ShowMsg(*refusal, vbInformation);
        return;
    }
    if (!fields().combosChosen(false))
        return;
    if (!write(Action::Add, QStringLiteral("新增记录失败: ")))
        return;
    if (ShowMsg(QStringLiteral("新增记录成功,是否继续新增?"), vbYesNo + vbQuestion) == vbYes) {
        ClearControls(this);
        for (const auto& linked : m_linked)
            linked->reset();
        // The words kept for the opened record do not belong to the next one.
        fields().forgetKeptWords();
    } else
        accept();
}

void EditorWindow::save()
{
    if (!isEditMode() || usrCombo::refusalInProgress() || !isChkValuse())
        return;
    if (write(Action::Save, QStringLiteral("保存记录失败: ")))
        accept();
}

void EditorWindow::deleteRecord()
{
    if (!confirmDelete())
        return;
    if (write(Action::Delete, QStringLiteral("删除记录失败: ")))
        accept();
}
