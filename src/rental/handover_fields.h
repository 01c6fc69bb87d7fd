#pragma once
// The car's mileage and fuel in a contract window, from a field table of their own: the
// rental editor takes them as the car goes out, the return settlement shows those and takes
// them as it comes back. A note beside them tells the standing, the papers or the distance.
#include "rental/core/contract_condition.h"
#include "windows/editors/record_fields.h"

class QGroupBox;
class QLabel;

class HandoverFields
{
public:
    enum class Side
    {
        Out,
        In
    };
    HandoverFields(QWidget* window, Side side);

    QGroupBox* box() const { return m_box; }
    QLabel* note() const { return m_note; }
    RecordFields& fields() { return m_fields; }

    // The stored figures into the fields (nothing recorded: empty).
    void show(const rental::ContractCondition& stored);
    // The figures of this side as typed, beside the other side's as shown; false when one
    // cannot be (told, and the field focused).
    bool read(rental::ContractCondition& into) const;

private:
    Side m_side;
    QGroupBox* m_box;
    RecordFields m_fields;
    QLabel* m_note;
};
