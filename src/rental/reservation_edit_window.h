#pragma once
// frm预约信息Edit, a booking: the customer, the car, the mode, the planned pickup and return, the
// advance paid and a remark. "合计费用" estimates the rent as the contract will compute it;
// "添加(&A)" books the car under a new booking number; "保存(&S)" writes a booking still "预约"
// back; "删除(&D)" cancels it ("已取消": the row stays, as every booking's history does).
#include "rental/contract_window.h"
#include "rental/core/reservation_actions.h"

#include <QHash>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class CarListDelegate;

class ReservationEditWindow final : public ContractWindow
{
    Q_OBJECT

public:
    explicit ReservationEditWindow(QWidget* parent = nullptr);

    // A new booking of this car over this period (add mode), as the booking sheet opens it.
    void presetBooking(const QString& plate, const QDateTime& pickup, const QDateTime& plannedReturn);

    // The required fields, the advance, then the rent estimate (shown in Label1). True when
    // the field variables have been taken.
    bool isChkValuse() override;
    const rental::ReservationValues& values() const { return m_values; }

    void addNew();       // cmdAddNew "添加(&A)"
    void save();         // cmdSave "保存(&S)"
    void deleteRecord(); // cmdDelData "删除(&D)": cancels the booking

private:
    void buildWindow();
    void activate() override;
    void startNewBooking();
    // The estimate for the fields as they stand, in Label1, without a message.
    void showEstimate() override;
    static QString estimateText(const rental::FeeResult& fee);
    // What the fee computation is asked, as the form now stands.
    rental::FeeInput feeInput() const;
    // The car box's list and txtCarInfo for the period in the fields: each car's name, type,
    // daily rate and whether it is free then.
    void showCars();
    void showChosenCar();
    // Books (or saves) with the question for a car in repair; true when stored.
    bool storeAsking(rental::ReservationValues& booking,
                     const std::function<rental::ActionResult(const rental::ReservationValues&)>& store);

    QLineEdit* m_number = nullptr;  // Text2
    QLabel* m_summary = nullptr;    // Label1
    QLineEdit* m_carInfo = nullptr; // txtCarInfo "车辆情况"
    CarListDelegate* m_carList = nullptr;
    QHash<QString, QString> m_carTexts; // plate: how the list shows it
    rental::ReservationValues m_values;
    struct Preset
    {
        QString plate;
        QDateTime pickup, plannedReturn;
    };
    std::optional<Preset> m_preset;
};
