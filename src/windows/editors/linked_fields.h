#pragma once
// A record window's second group of fields (LinkedGroup): a group box of its own below the
// record's fields, made, loaded and checked through the same field table, and written inside
// the record's transaction: the row added when the operator filled a field in, otherwise only
// the changed columns, each change with its row in the operation log.
#include "data/action_log.h"
#include "windows/editors/record_fields.h"

#include <QHash>
#include <optional>

class QGroupBox;
class clsCurrentDb;

class LinkedFields
{
public:
    LinkedFields(QWidget* window, LinkedGroup group);

    const LinkedGroup& group() const { return m_group; }
    QGroupBox* box() const { return m_box; }
    RecordFields& fields() { return m_fields; }
    const RecordFields& fields() const { return m_fields; }
    // The text a field had when the row was read (a missing row: its preset).
    QString loadedText(const QString& column) const { return m_loaded.value(column); }
    bool hasRow() const { return m_rowId.has_value(); }

    // Reads the record's row into the fields. False when the database refused (told).
    bool load(qint64 recordId);
    // A new record is begun: no row, the fields at their presets.
    void reset();
    // Each field's own check; the first refusal is told and focused.
    bool check() const;

    // Inside the record's transaction: writes what the operator changed. A refusal text when
    // another workstation changed the row since it was read. Throws DbError.
    std::optional<QString> write(clsCurrentDb& db, qint64 recordId);
    // Inside a delete's transaction, before the record goes: the row as it stands, and after
    // it went (the database deletes the row with it) the log row of its deletion.
    void readBeforeDelete(clsCurrentDb& db, qint64 recordId);
    void logDeleted(clsCurrentDb& db);

private:
    QString shownText(const EditorField& field, const QString& stored) const;
    QVariant boundValue(const EditorField& field, const QString& text) const;
    bool isPreset(const EditorField& field, const QString& text) const;

    LinkedGroup m_group;
    QGroupBox* m_box = nullptr;
    RecordFields m_fields;
    QHash<QString, QString> m_loaded;
    std::optional<qint64> m_rowId;
    std::optional<std::pair<qint64, RowTexts>> m_deleted; // the row as it stood before a delete
};
