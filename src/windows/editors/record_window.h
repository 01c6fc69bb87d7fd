#pragma once
// What every window that edits one record shares: it is told its record by the condition in
// its Tag before it is shown, reads it once when first shown, makes its fields from its field
// table, and notes its required fields.
#include "windows/editors/record_fields.h"

#include <QDialog>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

class RecordWindow : public QDialog
{
    Q_OBJECT
public:
    // The window's objectName and caption; its Tag (the record condition) starts empty.
    RecordWindow(const QString& windowName, const QString& caption, QWidget* parent);

    bool isEditMode() const { return m_recordId.has_value(); }
    std::optional<qint64> recordId() const { return m_recordId; }

protected:
    // Runs once, when the window is first shown: the opener has set the Tag by then.
    virtual void activate() = 0;
    void showEvent(QShowEvent* event) override;

    // Takes the record named by the record condition " ID=<digits>" (any other text is told to
    // the operator and counts as none). Without one the window is in add mode: its save and
    // delete buttons are disabled. True in edit mode.
    bool takeRecordCondition();

    // The row "关闭(&C)", "添加(&A)", "保存(&S)", "删除(&D)" at the top of the layout, into
    // m_close, m_addNew, m_save and m_delete; "关闭(&C)" closes the window. Call it before making
    // the fields: the buttons come first in the tab order, in this order.
    void addEditorButtons(QBoxLayout* layout);

    // The fields, made from the window's field table, after its buttons.
    RecordFields& makeFields(QList<EditorField> fields);
    RecordFields& fields() { return *m_fields; }
    const RecordFields& fields() const { return *m_fields; }

    // "删除(&D)": asks "是否删除该记录?"; true when the answer is Yes in edit mode (add mode has
    // nothing to delete, which the operator is told).
    bool confirmDelete();

    // The label "(*)为必填项" (lblNote) at the end of the layout.
    QLabel* addRequiredNote(QBoxLayout* layout);

    QPushButton* m_close = nullptr;
    QPushButton* m_addNew = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;

private:
    bool m_activated = false;
    std::optional<qint64> m_recordId;
    std::optional<RecordFields> m_fields;
};
