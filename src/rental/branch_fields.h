#pragma once
// The branches of a contract window on a chain, from a field table of their own: the rental
// editor shows the pick-up branch (this workstation's) and takes the branch the car is to come
// back to; the return settlement shows both and takes the branch where it came back (this one
// unless the operator says otherwise). Each shows the one-way fee for its pair. A single office
// shows none of it.
#include "windows/editors/record_fields.h"

#include <optional>

class QGroupBox;
class QLabel;

class BranchFields
{
public:
    enum class Side
    {
        Out,
        In
    };
    BranchFields(QWidget* window, Side side);

    QGroupBox* box() const { return m_box; }
    RecordFields& fields() { return m_fields; }
    // Shown only on a chain.
    bool inUse() const;

    // A new contract: picked up here, to come back here unless changed.
    void startHere();
    // The contract's branches as stored (keys; 0 for none), and, coming back, this branch.
    void show(qint64 contractId, qint64 pickup, qint64 agreedReturn);

    // The branch of the chosen return, by name; nothing when none is chosen or it is unknown
    // (told, and the field focused). Throws nothing.
    std::optional<qint64> chosenReturn() const;
    qint64 pickup() const { return m_pickup; }
    qint64 agreedReturn() const { return m_agreedReturn; }
    // The one-way fee for the pair on show (0 for a return where it went out), shown beside it;
    // nothing when it cannot be read (told).
    std::optional<double> showFee();
    // The settlement's line naming the branches and the fee; empty where it went out.
    QString line() const { return m_line; }
    // The same before storing: a pair without a fee is told, and the branch field focused.
    std::optional<double> checkFee();

private:
    QString nameOf(qint64 id) const;

    Side m_side;
    QGroupBox* m_box;
    RecordFields m_fields;
    QLabel* m_feeNote;
    qint64 m_pickup = 0;
    qint64 m_agreedReturn = 0;
    qint64 m_contract = 0;
    QString m_line;
};
