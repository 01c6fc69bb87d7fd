#pragma once
// frm还车, taking a vehicle back: the contract named by " ID=<key>" in the Tag is shown in
// disabled fields; the operator enters the actual return date, the charges and a note.
// "合计费用" settles the contract on screen (Text1, Text18) against what the customer paid at
// rent-out; "确定还车(&S)" stores it as "归还" and frees the vehicle.
#include "rental/core/contract_actions.h"
#include "rental/core/settlement.h"

#include "windows/editors/record_window.h"
#include <QList>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DateTimePicker;
class usrCombo;

class ReturnWindow final : public RecordWindow
{
    Q_OBJECT

public:
    explicit ReturnWindow(QWidget* parent = nullptr);

    // The settlement check: required fields, the number fields, the rent over the actual
    // period, overtime and charges, written line by line into Text1 and as the actual fee into
    // Text18. True when the field variables have been taken.
    bool isChkValuse();
    // The field variables taken by the last successful check.
    const rental::SettlementValues& values() const { return m_values; }

    void showFee(); // Command1 "合计费用"
    void settle();  // cmdSave "确定还车(&S)"

private:
    void buildWindow();
    void activate() override;
    void loadContract();
    // 超时时间 <- the whole hours from the planned to the actual return (0 when not late).
    void suggestOvertime();
    QLineEdit* lineField(const char* objectName);

    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_compute = nullptr;
    QLineEdit* m_number = nullptr;       // Text2
    usrCombo* m_plate = nullptr;         // Text3
    QLineEdit* m_customer = nullptr;     // Text4
    QLineEdit* m_mode = nullptr;         // Text5
    DateTimePicker* m_start = nullptr;   // Text6
    DateTimePicker* m_planned = nullptr; // Text7
    QLineEdit* m_papers = nullptr;       // Text8
    QLineEdit* m_rent = nullptr;         // Text9
    QLineEdit* m_paid = nullptr;         // Text10
    DateTimePicker* m_back = nullptr;    // Text11
    QLineEdit* m_fuel = nullptr;         // Text12
    QLineEdit* m_fine = nullptr;         // Text13
    QLineEdit* m_repair = nullptr;       // Text14
    QLineEdit* m_hours = nullptr;        // Text15
    QLineEdit* m_other = nullptr;        // Text16
    QPlainTextEdit* m_note = nullptr;    // Text17
    QLineEdit* m_actual = nullptr;       // Text18
    QPlainTextEdit* m_summary = nullptr; // Text1

    std::optional<qint64> m_recordId;
    double m_collected = 0; // the stored 实收押金费用, exactly as stored
    rental::SettlementValues m_values;
    bool m_loading = false;
    bool m_hoursTyped = false;             // the operator typed the overtime: the dates no longer set it
    QStringList m_loadedTexts;             // contractWindowColumns() as loaded
    rental::SettlementResult m_settlement; // as the last check computed it, for the receipt
};
