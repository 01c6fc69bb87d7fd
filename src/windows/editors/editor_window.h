#pragma once
// The editor window shared by the master tables: the fields of one record, and the buttons
// "关闭(&C)", "添加(&A)", "保存(&S)", "删除(&D)". The mode is fixed when the window is first shown:
// edit mode when its Tag holds a record condition (" ID=" + key), add mode when it is empty.
// Every add, save or delete runs in one transaction with its values bound.
#include "windows/editors/editor_definition.h"

#include "windows/editors/record_window.h"
#include <QHash>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class LinkedFields;

class RecordSet;
class clsCurrentDb;

class EditorWindow : public RecordWindow
{
    Q_OBJECT

public:
    explicit EditorWindow(EditorDefinition definition, QWidget* parent = nullptr);
    ~EditorWindow() override;

    const EditorDefinition& definition() const { return m_def; }

    // The control of a field, by object name or column.
    QWidget* control(const QString& objectName) const { return fields().controlNamed(objectName); }
    QWidget* controlOfColumn(const QString& column) const { return fields().control(column); }
    // The text a control shows (untrimmed), and setting it.
    QString controlText(const QString& column) const { return fields().text(column); }
    void setControlText(const QString& column, const QString& text) { fields().setText(column, text); }
    // The field variable: the trimmed text taken by the last successful check.
    QString value(const QString& column) const { return m_values.value(column); }
    // The trimmed text the record had when it was loaded (edit mode).
    QString loadedValue(const QString& column) const { return fields().loadedText(column); }
    // Whether the last successful check took a text other than the loaded one. A save writes
    // only these columns.
    bool isChanged(const QString& column) const { return value(column) != loadedValue(column); }
    // The columns the last successful check took other than loaded, with both texts.
    QList<FieldChange> changedFields() const { return fields().changes(m_values); }

    // The required fields, then the window's own checks in field order; the first failure
    // shows its message, puts the focus on the field and returns false. On success the field
    // variables hold the trimmed texts.
    bool isChkValuse();

    // The four buttons' actions.
    void addNew();
    void save();
    void deleteRecord();

    // The second group of fields kept in this table; null when there is none.
    LinkedFields* linkedGroup(const QString& table) const;

    enum class Action
    {
        Add,
        Save,
        Delete
    };

protected:
    // Called once the record has been put into the controls (edit mode, record found).
    virtual void afterLoad() {}
    // Runs inside the action's transaction before the record's own statement. A returned text
    // refuses the action: the transaction is rolled back and the text shown.
    virtual std::optional<QString> beforeWrite(Action action, clsCurrentDb& db);
    // Runs inside the adding transaction once the new record (key id) is stored. A returned text
    // refuses the action as beforeWrite's does.
    virtual std::optional<QString> afterAdd(clsCurrentDb& db, qint64 id) { return std::nullopt; }
    // A refusal of "添加" the window makes once the fields pass their checks and before the
    // drop-down lists are checked; nothing by default. beforeWrite still decides in the
    // transaction.
    virtual std::optional<QString> refusalBeforeAdd() { return std::nullopt; }
    // The value written for a field; by default its field variable.
    virtual QVariant boundValue(const EditorField& field, Action action);
    // Whether a save writes the field; by default only when the operator changed it.
    virtual bool writtenOnSave(const EditorField& field) const { return isChanged(field.column); }
    // The window's own last check, once every field's has passed and before the transaction
    // begins (it may ask the operator). False stops the action.
    virtual bool checkMore() { return true; }

private:
    void buildWindow();
    void activate() override;
    void loadRecord();
    // Runs one action's statements in a transaction. False when refused or failed (the
    // operator has been told).
    bool write(Action action, const QString& failurePrefix);
    // Inside the save's transaction: why the record cannot be saved over (gone, or changed on
    // another workstation since it was loaded); nothing when it can.
    std::optional<QString> staleRecord(clsCurrentDb& db);
    // Inside the action's transaction: the log row of a new record (the insert's returned key),
    // and a save's or delete's statement with its log row. A refusal text when a save found no
    // record.
    void logAdded(clsCurrentDb& db, const RecordSet& added);
    std::optional<QString> runLogged(clsCurrentDb& db, Action action, const QString& sql, const QVariantList& params);

    EditorDefinition m_def;
    QHash<QString, QString> m_values;
    std::vector<std::unique_ptr<LinkedFields>> m_linked;
};
