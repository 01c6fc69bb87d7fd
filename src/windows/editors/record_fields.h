#pragma once
// The fields of a record window, made from its field table: one control per row, in the
// table's order (which is also their tab order). The window loads the record into them, checks
// them and reads their values by column, so that what a field is (its kind, whether it is
// required or only shown, its own check) is said once, in the table.
#include "windows/editors/editor_definition.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QGridLayout;
class QWidget;
class RecordSet;

// A column whose text the operator changed: as loaded, and as it is now.
struct FieldChange
{
    QString column;
    QString before;
    QString after;
};

// A table or column name as SQL names it, in double quotes.
QString quotedName(const QString& name);

class RecordFields
{
public:
    // Makes every field's control as a child of the window, named and tagged from the table.
    RecordFields(QWidget* window, QList<EditorField> fields);

    const QList<EditorField>& fields() const { return m_fields; }
    const EditorField* field(const QString& column) const;

    // The control of a field, by column or by object name; null when there is none.
    QWidget* control(const QString& column) const { return m_byColumn.value(column); }
    template <class T> T* control(const QString& column) const { return qobject_cast<T*>(control(column)); }
    QWidget* controlNamed(const QString& objectName) const;

    // The text a control shows (untrimmed; a picker's value as stored), and setting it.
    QString text(const QString& column) const;
    QString trimmedText(const QString& column) const { return text(column).trimmed(); }
    void setText(const QString& column, const QString& text);
    // A number field's figure; an empty text or one that is no number reads as 0.
    double amount(const QString& column) const;
    // A picker's value to the second.
    QDateTime dateTime(const QString& column) const;

    enum class Load
    {
        Loaded,
        NotFound, // the operator has been told
        Failed    // the database refused; the operator has been told
    };
    // Reads the record of the table with this key and puts it into the fields; `more` reads
    // what else the window wants from the same row. A record that is not there leaves the
    // fields as they are.
    Load load(const QString& table, qint64 id, const std::function<void(const RecordSet&)>& more = {});
    // The trimmed text each column had when the record was loaded (empty before).
    QString loadedText(const QString& column) const { return m_loaded.value(column); }
    const QHash<QString, QString>& loadedTexts() const { return m_loaded; }
    QStringList loadedTexts(const QStringList& columns) const;
    bool isLoaded() const { return m_isLoaded; }
    // The columns whose texts differ from the loaded ones (edit mode).
    QList<FieldChange> changes(const QHash<QString, QString>& current) const;
    QList<FieldChange> changes() const;

    // The words kept from the loaded record stop counting as choices (a new record is begun).
    void forgetKeptWords();

    // The required-field check over the fields, walking first the controls named (object names)
    // and then the rest in table order.
    bool checkRequired(const QStringList& firstObjectNames = {}) const;
    // Each field's own check in table order, then `more` on the trimmed text; the first refusal
    // is shown, the focus put on its field, and false returned.
    using MoreCheck = std::function<std::optional<QString>(const EditorField&, const QString&)>;
    bool checkOwn(const MoreCheck& more = {}) const;
    // checkOwn with the check every window makes of a value the database cannot keep as typed
    // (a NUL character, a number too large), so that each window says it in the same words.
    bool checkOwnAndStorable() const;
    // A data-bound combo the operator can change whose text is no item of its list (nor, with
    // keptCounts, the word kept from the loaded record) is refused: told and focused.
    bool combosChosen(bool keptCounts) const;

    // Label and field pairs, `columns` to a row, from the grid row `firstRow`, for the fields
    // neither hidden nor several lines high (the window places those). Each label is named
    // "lbl" + the field's object name.
    void layOutPairs(QGridLayout* grid, int columns, int firstRow = 0) const;

private:
    QWidget* makeControl(const EditorField& field, QWidget* window) const;

    QList<EditorField> m_fields;
    QHash<QString, QWidget*> m_byColumn;
    QHash<QString, QString> m_loaded;
    bool m_isLoaded = false;
};
