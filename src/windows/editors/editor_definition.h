#pragma once
// A record window declared as data: the table it edits and its field table, one row per
// column with the control that shows it. Every record window (the master-data editors, the
// rental contract, the return settlement) makes, loads, checks and reads its fields through
// this table (RecordFields); EditorWindow also builds its statements from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

enum class ControlKind
{
    Line,      // one-line text box
    MultiLine, // several lines with a vertical scroll bar
    FixedList, // drop-down box with a fixed list, typing allowed
    DataCombo, // usrCombo filled from another table
    DateTime,  // date and time picker
    Amount     // one-line text box showing a stored number as a plain figure, a missing one as 0
};

// The window's own check of a field, run on its trimmed text after the required-field check.
enum class FieldCheck
{
    None,
    Number,           // only "0123456789.-+", and the whole a number: "必须填写数字!"
    NumberCharacters, // only "0123456789.-+", whether or not they make a number: "必须填写数字!"
    NonEmpty,         // "必填项 <column> 不能为空!"
    Date,             // empty, or a day "yyyy-MM-dd": stored as that day at 00:00
    DateTime          // empty, or "yyyy-MM-dd hh:mm:ss"
};

struct EditorField
{
    QString objectName; // Text2, usrCombo1, ...
    ControlKind kind = ControlKind::Line;
    QString label;
    QString column;
    bool required = false; // Tag "1": tested by CheckRequired
    FieldCheck check = FieldCheck::None;
    QStringList items;  // FixedList: the list; its first word is the preset text
    QString dataSource; // DataCombo: the query whose first column fills the list
    QVariantList dataParams;
    // DataCombo over a long list: the name of its first column, and only the items that match
    // what is typed are asked for (see usrCombo::setLookup).
    QString lookupColumn;
    bool hidden = false;
    // Shown, never edited: a text box or combo is disabled, a picker read-only.
    bool shownOnly = false;
    // An add always writes '' here, whatever the field holds (a new garage place is free).
    bool emptyOnAdd = false;
};

// A second group of fields below the record's own, kept in a table of its own: at most one row
// per record, linked to it by the record's key in linkColumn. The row is read with the record
// and written in the same transaction as it, only where the operator changed a field; the
// database deletes it with the record.
struct LinkedGroup
{
    QString objectName; // of the group box
    QString caption;
    QString table;
    QString linkColumn;
    QList<EditorField> fields;
    // The database makes the row with the record (an operator's role, by its rule): a new
    // record's row is found there and changed, not added.
    bool madeWithRecord = false;
};

struct EditorDefinition
{
    QString windowName; // frm客户信息Edit
    QString caption;    // 客户信息编辑
    QString table;
    // In the order of the statements.
    QList<EditorField> fields;
    // The order in which the required-field check walks the controls (object names), where it
    // is not the order of the fields. Fields not named follow in their own order.
    QStringList requiredOrder;
    bool deleteVisible = true;
    // Label and field pairs side by side in one row.
    int columns = 1;
    // Shown after the record's own fields, which keep their order and checks.
    QList<LinkedGroup> linked;
};
