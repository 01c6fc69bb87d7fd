#pragma once
// frm租车Edit, the rental contract: a free vehicle, a customer and a mode, the planned period,
// the papers and the deposit received. "合计费用" computes the rent; "添加(&A)" rents the vehicle
// out under a new contract number. Opened empty (add mode) from the menu, or from the rental
// list with " ID=<key>" in its Tag (edit mode), where "保存(&S)" writes the contract back and
// "删除(&D)" deletes it and frees its vehicle.
#include "rental/core/contract_actions.h"

#include "windows/editors/record_window.h"
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DateTimePicker;
class usrCombo;

class RentalEditWindow final : public RecordWindow
{
    Q_OBJECT

public:
    explicit RentalEditWindow(QWidget* parent = nullptr);

    bool isEditMode() const { return m_recordId.has_value(); }

    // The contract check: required fields, the rent field, the rent computation (shown in
    // Label10, Label1 and Text9) and the received deposit, raised to rent + the vehicle's
    // deposit when it is less. True when the field variables have been taken.
    bool isChkValuse();
    // The field variables taken by the last successful check.
    const rental::ContractValues& values() const { return m_values; }

    // The buttons.
    void showFee();              // Command1 "合计费用"
    void addNew();               // cmdAddNew "添加(&A)"
    void save();                 // cmdSave "保存(&S)"
    void deleteRecord();         // cmdDelData "删除(&D)"
    void printStoredAgreement(); // cmdPrint "打印合同(&H)", edit mode: the stored contract

private:
    void buildWindow();
    void activate() override;
    void loadContract();
    void startNewContract();
    // At "添加"/"保存": the vehicle, customer and mode are items of their lists, or (keptCounts)
    // the contract's own stored words; else the operator is told and nothing is written.
    bool combosChosen(bool keptCounts);

    QPushButton* m_close = nullptr;
    QPushButton* m_addNew = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_printAgreement = nullptr;
    QLineEdit* m_number = nullptr;     // Text2
    usrCombo* m_plate = nullptr;       // Text3
    usrCombo* m_customer = nullptr;    // Text4
    usrCombo* m_mode = nullptr;        // Text5
    DateTimePicker* m_start = nullptr; // Text6
    DateTimePicker* m_end = nullptr;   // Text7
    QComboBox* m_papers = nullptr;     // Text8
    QLineEdit* m_rent = nullptr;       // Text9
    QLineEdit* m_received = nullptr;   // Text1
    QLabel* m_depositNote = nullptr;   // Label10
    QLabel* m_summary = nullptr;       // Label1

    std::optional<qint64> m_recordId;
    rental::ContractValues m_values;
    QStringList m_loadedTexts; // contractWindowColumns() as loaded
    // The vehicle this open contract has out, when it is one: not to be put on a new contract.
    QString m_plateOut;
};
