#pragma once
// frm还车, taking a vehicle back: the contract named by " ID=<key>" in the Tag is shown in
// disabled fields; the operator enters the actual return date, the charges and a note.
// "合计费用" settles the contract on screen (Text1, Text18) against what the customer paid at
// rent-out; "确定还车(&S)" stores it as "归还" and frees the vehicle.
#include "rental/core/contract_actions.h"
#include "rental/core/settlement.h"

#include "rental/contract_window.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DateTimePicker;
class HandoverFields;
class BranchFields;

class ReturnWindow final : public ContractWindow
{
    Q_OBJECT

public:
    explicit ReturnWindow(QWidget* parent = nullptr);
    ~ReturnWindow() override;

    void settle(); // cmdSave "确定还车(&S)"

    // The settlement check: required fields, the number fields, the rent over the actual
    // period, overtime and charges, written line by line into Text1 and as the actual fee into
    // Text18. True when the settlement's columns have been taken (values()).
    bool isChkValuse() override;
    const rental::SettlementValues& values() const { return m_values; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void activate() override;
    void loadContract();
    // 超时时间 <- the whole hours from the planned to the actual return (0 when not late).
    void suggestOvertime();

    DateTimePicker* m_plannedReturn = nullptr;  // Text7
    DateTimePicker* m_returnDate = nullptr;     // Text11
    QLineEdit* m_overtimeHours = nullptr;       // Text15
    QLineEdit* m_actualFee = nullptr;           // Text18
    QPlainTextEdit* m_summary = nullptr;        // Text1
    std::unique_ptr<HandoverFields> m_handover; // the mileage and fuel out (shown) and in, the distance
    std::unique_ptr<BranchFields> m_branches;   // on a chain: where it went out, where it comes back
    std::optional<qint64> m_returnBranch;       // taken by the last successful check, on a chain

    double m_received = 0; // the stored 实收押金费用, exactly as stored
    rental::SettlementValues m_values;
    bool m_loading = false;
    bool m_placed = false;
    bool m_hoursTyped = false; // the operator typed the overtime: the dates no longer set it
};
