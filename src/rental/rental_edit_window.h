#pragma once
// frm租车Edit, the rental contract: a free vehicle, a customer and a mode, the planned period,
// the papers and the deposit received. "合计费用" computes the rent; "添加(&A)" rents the vehicle
// out under a new contract number. Opened empty (add mode) from the menu, or from the rental
// list with " ID=<key>" in its Tag (edit mode), where "保存(&S)" writes the contract back and
// "删除(&D)" deletes it and frees its vehicle.
#include "rental/core/contract_actions.h"

#include "rental/contract_window.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class usrCombo;
class HandoverFields;
class BranchFields;

class RentalEditWindow final : public ContractWindow
{
    Q_OBJECT

public:
    explicit RentalEditWindow(QWidget* parent = nullptr);
    ~RentalEditWindow() override;

    // The contract check: required fields, the rent field, the rent computation (shown in
    // Label10, Label1 and Text9) and the received deposit, raised to rent + the vehicle's
    // deposit when it is less. True when the field variables have been taken.
    bool isChkValuse() override;
    // The field variables taken by the last successful check.
    const rental::ContractValues& values() const { return m_values; }

    // The buttons.
    void addNew();               // cmdAddNew "添加(&A)"
    void save();                 // cmdSave "保存(&S)"
    void deleteRecord();         // cmdDelData "删除(&D)"
    void printStoredAgreement(); // cmdPrint "打印合同(&H)", edit mode: the stored contract

    // Add mode filled from a booking "预约": its car, customer and mode, its planned return, and
    // the rent from now on; txtAdvance shows the advance paid and what is left to take.
    // "添加(&A)" then picks the booking up: the contract starts at that moment (asked first when
    // that is earlier than the booked pickup by more than the office's margin).
    void takeFromReservation(qint64 reservationId);
    // The margin, in hours, by which a pickup may come before the booked time without a
    // question: the setting EarlyPickUpHours, 2 by default.
    static double earlyPickUpHours();

private:
    void buildWindow();
    void activate() override;
    void loadContract();
    void startNewContract();
    // The chosen customer's licence and ban and the chosen car's papers, or that they have not
    // been recorded; a new contract's mileage out starts at the car's current mileage.
    void showFitness();
    void fillFromReservation();
    // The rent for the fields as they stand, in Text9 and Label1, without a message.
    void showEstimate() override;
    void showAdvance();
    // Asks before a pickup far ahead of the booked time; true to go on.
    bool pickUpNowAgreed(const QDateTime& now);
    void pickUp(rental::ContractValues& contract);

    QPushButton* m_print = nullptr;
    QLineEdit* m_number = nullptr;   // Text2
    usrCombo* m_plate = nullptr;     // Text3
    usrCombo* m_customer = nullptr;  // Text4
    QLineEdit* m_rent = nullptr;     // Text9
    QLineEdit* m_received = nullptr; // Text1
    QLabel* m_depositNote = nullptr; // Label10
    QLabel* m_summary = nullptr;     // Label1

    std::unique_ptr<HandoverFields> m_handover; // the mileage and fuel out, the standing and papers
    std::unique_ptr<BranchFields> m_branches;   // on a chain: picked up here, to come back where
    std::optional<qint64> m_returnBranch;       // taken by the last successful check, on a chain

    rental::ContractValues m_values;
    // The vehicle this open contract has out, when it is one: not to be put on a new contract.
    QString m_plateOut;
    bool m_pricingNew = false; // "添加(&A)": a new contract, priced at today's master data
    std::optional<qint64> m_reservationId;
    QDateTime m_bookedPickup;           // the booking's 取车时间
    double m_advance = 0;               // the booking's 预付定金
    QLineEdit* m_advanceNote = nullptr; // txtAdvance, read-only
};
