#pragma once
// What the two contract windows share beyond every record window: the button "合计费用",
// which runs the window's check so that the operator sees the figures, and computing them over
// the rates stored in the database.
#include "data/db_error.h"
#include "rental/core/contract_actions.h"
#include "rental/core/fee_computation.h"
#include "rental/core/fee_lookup.h"
#include "windows/editors/record_window.h"

#include <optional>
#include <utility>

class QLineEdit;
class QTimer;

class ContractWindow : public RecordWindow
{
    Q_OBJECT

public:
    struct KeptTerms
    {
        ContractTerms terms;
        QString plate, customer; // the contract's own, as loaded
    };

    using RecordWindow::RecordWindow;

    // The window's check: its fields, then the figures, shown as they are computed. True when
    // the field variables have been taken.
    virtual bool isChkValuse() = 0;

    void showFee(); // Command1 "合计费用"

    // What a new record's number field shows: the number is taken when the record is stored.
    static inline const QString kNumberOnSave = QStringLiteral("(保存时生成)");

protected:
    // The record's number, shown as text that can be selected and copied but not changed, out
    // of the tab order.
    static void showNumberOnly(QLineEdit* number);

    // The return follows the pick-up (PeriodPickers); the figures follow every change of the
    // vehicle, the customer, the mode or the period a moment later, as "合计费用" shows them but
    // without a message (showEstimate). What the window fills in while it opens counts only for
    // a new record: an opened one shows its figures as stored until the operator changes one.
    void followPeriodAndFigures(const QString& endColumn);
    // The figures for the fields as they stand, shown without any message.
    virtual void showEstimate() {}
    // The fee over the stored rates (or the kept terms for the contract's own vehicle and
    // customer); nothing when the rates cannot be read, which is told when the figures are
    // computed for good.
    static std::optional<rental::FeeResult> estimateFee(const rental::FeeInput& input,
                                                        const std::optional<KeptTerms>& kept = std::nullopt);

    void showEvent(QShowEvent* event) override;

    // Command1 "合计费用" into m_compute, pressing it shows the figures.
    QPushButton* makeComputeButton();

    // The contract's columns as loaded, what a save or settlement checks against (empty in add
    // mode: no check).
    rental::LoadedContract loadedContract() const;
    // In edit mode: whether the contract is still as loaded; if another workstation changed it
    // since (a renamed customer or plate too), the operator is told which column, before
    // anything is computed from the loaded texts.
    bool loadedStillStored();
    // Whether a storing action succeeded; its failure has been told to the operator.
    static bool succeeded(const rental::ActionResult& result);

    // The fee's input from the fields: vehicle, customer (as it stands, blanks and all), mode,
    // and the period from 租车时间 to the column named.
    rental::FeeInput feeInput(const QString& endColumn) const;

    // The computation over the stored rates; a reading the database refuses is told to the
    // operator, and gives nothing.
    // Given the contract's kept terms, its own vehicle and customer are priced at them.
    template <class Compute>
    static auto withStoredRates(Compute compute, const std::optional<KeptTerms>& kept = std::nullopt)
        -> std::optional<decltype(compute(std::declval<rental::FeeLookup&>()))>
    {
        try {
            rental::DbFeeLookup today;
            if (kept) {
                rental::KeptTermsLookup agreed(kept->terms, kept->plate, kept->customer, today);
                return compute(agreed);
            }
            return compute(today);
        } catch (const DbError& e) {
            tellRatesUnread(e);
            return std::nullopt;
        }
    }

    // The opened contract's kept terms (none in add mode, or for a contract without any), for
    // the vehicle and customer it names as loaded; a reading that fails is told to the operator.
    void loadKeptTerms(qint64 contractId);

    QPushButton* m_compute = nullptr;
    std::optional<KeptTerms> m_keptTerms;

private:
    static void tellRatesUnread(const DbError& e);
    void estimateSoon();

    QTimer* m_estimate = nullptr;
    bool m_opening = false;
};
