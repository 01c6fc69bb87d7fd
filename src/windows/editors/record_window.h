#pragma once
// What every window that edits one record shares: it is told its record by the condition in
// its Tag before it is shown, reads it once when first shown, and notes its required fields.
#include <QDialog>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

class RecordWindow : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // Runs once, when the window is first shown: the opener has set the Tag by then.
    virtual void activate() = 0;
    void showEvent(QShowEvent* event) override;

    // The key named by the record condition " ID=<digits>"; nothing for add mode. Any other
    // text is told to the operator and counts as no record.
    std::optional<qint64> recordConditionKey() const;

    struct EditorButtons
    {
        QPushButton* close;
        QPushButton* addNew;
        QPushButton* save;
        QPushButton* remove;
    };
    // The row "关闭(&C)", "添加(&A)", "保存(&S)", "删除(&D)" at the top of the layout. Call it
    // before making the fields: the buttons come first in the tab order, in this order.
    EditorButtons addEditorButtons(QBoxLayout* layout);

    // The label "(*)为必填项" (lblNote) at the end of the layout.
    QLabel* addRequiredNote(QBoxLayout* layout);

private:
    bool m_activated = false;
};
