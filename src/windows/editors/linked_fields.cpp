#include "windows/editors/linked_fields.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/action_log.h"
#include "data/session.h"

#include <QGridLayout>
#include <QGroupBox>

namespace {

QGroupBox* makeBox(QWidget* window, const LinkedGroup& group)
{
    auto* box = new QGroupBox(group.caption, window);
    box->setObjectName(group.objectName);
    return box;
}

} // namespace

LinkedFields::LinkedFields(QWidget* window, LinkedGroup group)
    : m_group(std::move(group)), m_box(makeBox(window, m_group)), m_fields(m_box, m_group.fields)
{
    auto* grid = new QGridLayout(m_box);
    m_fields.layOutPairs(grid, 2);
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);
    reset();
}

QString LinkedFields::shownText(const EditorField& field, const QString& stored) const
{
    if (stored.isEmpty() && field.kind == ControlKind::FixedList)
        return field.items.value(0);
    // A day is stored as its midnight.
    if (field.check == FieldCheck::Date)
        return stored.left(10);
    return stored;
}

bool LinkedFields::isPreset(const EditorField& field, const QString& text) const
{
    return text.isEmpty() || (field.kind == ControlKind::FixedList && text == field.items.value(0));
}

QVariant LinkedFields::boundValue(const EditorField& field, const QString& text) const
{
    if (text.isEmpty())
        return field.kind == ControlKind::FixedList ? QVariant(field.items.value(0)) : QVariant();
    switch (field.check) {
    case FieldCheck::Date:
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    case FieldCheck::DateTime:
        return parseDateTime(text);
    case FieldCheck::Number:
        return readAmount(text).value_or(0);
    default:
        return text;
    }
}

void LinkedFields::reset()
{
    m_rowId.reset();
    m_loaded.clear();
    for (const EditorField& f : m_group.fields) {
        m_loaded.insert(f.column, shownText(f, QString()));
        m_fields.setText(f.column, shownText(f, QString()));
    }
}

bool LinkedFields::load(qint64 recordId)
{
    reset();
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select * from %1 where %2=?")
                                           .arg(quotedName(m_group.table), quotedName(m_group.linkColumn)),
                                       {recordId});
        if (rs.RecordCount() == 0)
            return true;
        m_rowId = static_cast<qint64>(rs.number(0, rs.fieldIndex(QStringLiteral("ID"))));
        for (const EditorField& f : m_group.fields) {
            const int at = rs.fieldIndex(f.column);
            const QString text = shownText(f, at < 0 || rs.isNull(0, at) ? QString() : rs.text(0, at).trimmed());
            m_loaded.insert(f.column, text);
            m_fields.setText(f.column, text);
        }
        return true;
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取记录失败: ") + e.message(), vbInformation);
        return false;
    }
}

bool LinkedFields::check() const
{
    return m_fields.checkOwn();
}

std::optional<QString> LinkedFields::write(clsCurrentDb& db, qint64 recordId)
{
    QStringList columns;
    for (const EditorField& f : m_group.fields)
        columns << quotedName(f.column);
    const QString table = quotedName(m_group.table);
    // On the server the row stays locked until the record's transaction is over.
    const QString lock = db.engine() == EngineKind::Postgres ? QStringLiteral(" for update") : QString();
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\",%1 from %2 where %3=?%4")
                             .arg(columns.join(QLatin1Char(',')), table, quotedName(m_group.linkColumn), lock),
                         {recordId});
    const bool found = rs.RecordCount() > 0;
    if (found && !m_rowId && m_group.madeWithRecord) {
        m_rowId = static_cast<qint64>(rs.number(0, 0));
        for (int c = 0; c < m_group.fields.size(); ++c) {
            const EditorField& f = m_group.fields[c];
            m_loaded.insert(f.column, shownText(f, rs.isNull(0, c + 1) ? QString() : rs.text(0, c + 1).trimmed()));
        }
    }
    const QString changedElsewhere =
        QStringLiteral("%1在您打开之后已被修改 (%2), 未能保存! 请关闭窗口, 重新打开后再修改。");
    if (found != m_rowId.has_value())
        return changedElsewhere.arg(m_group.caption, m_group.table);
    QStringList assignments;
    QVariantList values;
    for (int c = 0; c < m_group.fields.size(); ++c) {
        const EditorField& f = m_group.fields[c];
        if (found) {
            const QString stored = shownText(f, rs.isNull(0, c + 1) ? QString() : rs.text(0, c + 1).trimmed());
            if (stored != m_loaded.value(f.column))
                return changedElsewhere.arg(m_group.caption, f.column);
        }
        const QString now = m_fields.trimmedText(f.column);
        if (now == m_loaded.value(f.column) || (!found && isPreset(f, now)))
            continue;
        assignments << quotedName(f.column);
        values << boundValue(f, now);
    }
    if (assignments.isEmpty())
        return std::nullopt;
    if (found) {
        const qint64 id = *m_rowId;
        const RowTexts before = readRowTexts(db, m_group.table, id);
        for (QString& a : assignments)
            a += QStringLiteral("=?");
        db.ExeSql(QStringLiteral("update %1 set %2 where \"ID\"=?").arg(table, assignments.join(QLatin1Char(','))),
                  values << id);
        logRecordChange(db, m_group.table, id, actionlog::saved, before, readRowTexts(db, m_group.table, id));
        return std::nullopt;
    }
    QStringList marks;
    marks.fill(QStringLiteral("?"), assignments.size() + 1);
    const RecordSet added = db.OpenRecordset(QStringLiteral("insert into %1 (%2,%3) values (%4) returning \"ID\"")
                                                 .arg(table, quotedName(m_group.linkColumn),
                                                      assignments.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                             QVariantList{recordId} + values);
    const auto id = static_cast<qint64>(added.number(0, 0));
    logRecordChange(db, m_group.table, id, actionlog::added, {}, readRowTexts(db, m_group.table, id));
    return std::nullopt;
}

void LinkedFields::readBeforeDelete(clsCurrentDb& db, qint64 recordId)
{
    m_deleted.reset();
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"ID\" from %1 where %2=?")
                                              .arg(quotedName(m_group.table), quotedName(m_group.linkColumn)),
                                          {recordId});
    if (rs.RecordCount() == 0)
        return;
    const auto id = static_cast<qint64>(rs.number(0, 0));
    m_deleted = std::make_pair(id, readRowTexts(db, m_group.table, id));
}

void LinkedFields::logDeleted(clsCurrentDb& db)
{
    if (m_deleted && readRowTexts(db, m_group.table, m_deleted->first).empty())
        logRecordChange(db, m_group.table, m_deleted->first, actionlog::deleted, m_deleted->second, {});
    m_deleted.reset();
}
