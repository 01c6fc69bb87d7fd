#include "rental/branch_fields.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/core/one_way_fee.h"
#include "windows/controls/usr_combo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kPickup = QStringLiteral("取车网点");
const QString kReturn = QStringLiteral("还车网点");
const QString kActual = QStringLiteral("实际还车网点");
const QString kFee = QStringLiteral("异地还车费");

EditorField field(const char* objectName, ControlKind kind, const QString& label, const QString& column, bool shownOnly)
{
    EditorField f;
    f.objectName = QString::fromLatin1(objectName);
    f.kind = kind;
    f.label = label;
    f.column = column;
    f.shownOnly = shownOnly;
    if (kind == ControlKind::DataCombo)
        f.dataSource = QStringLiteral("select \"网点名称\" from \"网点信息\" order by \"ID\"");
    return f;
}

QList<EditorField> branchFields(BranchFields::Side side)
{
    using K = ControlKind;
    if (side == BranchFields::Side::Out)
        return {field("txtPickupBranch", K::Line, kPickup, kPickup, true),
                field("cboReturnBranch", K::DataCombo, kReturn, kReturn, false),
                field("txtOneWayFee", K::Amount, kFee, kFee, true)};
    return {field("txtPickupBranch", K::Line, kPickup, kPickup, true),
            field("txtAgreedReturnBranch", K::Line, QStringLiteral("约定还车网点"), kReturn, true),
            field("cboActualReturnBranch", K::DataCombo, kActual, kActual, false),
            field("txtOneWayFee", K::Amount, kFee, kFee, true)};
}

QGroupBox* makeBox(QWidget* window)
{
    auto* box = new QGroupBox(QStringLiteral("网点"), window);
    box->setObjectName(QStringLiteral("fraBranches"));
    return box;
}

} // namespace

BranchFields::BranchFields(QWidget* window, Side side)
    : m_side(side), m_box(makeBox(window)), m_fields(m_box, branchFields(side)), m_feeNote(new QLabel(m_box))
{
    m_feeNote->setObjectName(QStringLiteral("lblOneWayFee"));
    // The fee can be selected and copied, not changed: it comes from the fee table.
    if (auto* fee = m_fields.control<QLineEdit>(kFee)) {
        fee->setEnabled(true);
        fee->setReadOnly(true);
    }
    auto* grid = new QGridLayout(m_box);
    m_fields.layOutPairs(grid, 2);
    grid->addWidget(m_feeNote, grid->rowCount(), 0, 1, 4);
    grid->setColumnMinimumWidth(1, 160);
    grid->setColumnMinimumWidth(3, 160);
    m_box->setVisible(inUse());
}

bool BranchFields::inUse() const
{
    return workstationBranch().chain && workstationBranch().id > 0;
}

QString BranchFields::nameOf(qint64 id) const
{
    if (id == workstationBranch().id)
        return workstationBranch().name;
    if (id <= 0)
        return QString();
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select \"网点名称\" from \"网点信息\" where \"ID\"=?"), {id});
        return rs.RecordCount() > 0 ? rs.text(0, 0).trimmed() : QString();
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取网点失败: ") + e.message(), vbInformation);
        return QString();
    }
}

void BranchFields::startHere()
{
    m_pickup = m_agreedReturn = workstationBranch().id;
    m_fields.setText(kPickup, workstationBranch().name);
    m_fields.setText(kReturn, workstationBranch().name);
    if (inUse())
        showFee();
}

void BranchFields::show(qint64 contractId, qint64 pickup, qint64 agreedReturn)
{
    m_contract = contractId;
    m_pickup = pickup;
    m_agreedReturn = agreedReturn;
    m_fields.setText(kPickup, nameOf(pickup));
    m_fields.setText(kReturn, nameOf(agreedReturn));
    if (m_side == Side::In)
        m_fields.setText(kActual, workstationBranch().name);
    if (inUse())
        showFee();
}

std::optional<qint64> BranchFields::chosenReturn() const
{
    const QString column = m_side == Side::Out ? kReturn : kActual;
    const QString name = m_fields.trimmedText(column);
    const auto refuse = [&](const QString& message) -> std::optional<qint64> {
        ShowMsg(message, vbInformation);
        if (QWidget* w = m_fields.control(column))
            w->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("请选择%1!").arg(column));
    if (name == workstationBranch().name)
        return workstationBranch().id;
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select \"ID\" from \"网点信息\" where \"网点名称\"=?"), {name});
        if (rs.RecordCount() == 0)
            return refuse(QStringLiteral("没有网点“%1”, 请从列表中选择%2!").arg(name, column));
        return qint64(rs.number(0, 0));
    } catch (const DbError& e) {
        return refuse(QStringLiteral("读取网点失败: ") + e.message());
    }
}

std::optional<double> BranchFields::showFee()
{
    const QString column = m_side == Side::Out ? kReturn : kActual;
    const QString name = m_fields.trimmedText(column);
    m_feeNote->clear();
    m_line.clear();
    m_fields.setText(kFee, QString());
    if (name.isEmpty())
        return std::nullopt;
    try {
        const std::optional<qint64> back = branchIdNamed(gCurrentDb(), name);
        if (!back) {
            m_feeNote->setText(QStringLiteral("没有网点“%1”。").arg(name));
            return std::nullopt;
        }
        double fee = 0;
        if (m_side == Side::Out) {
            // Agreed now, at the fee table's price for the pair.
            const std::optional<double> agreed = rental::oneWayFeeOf(gCurrentDb(), m_pickup, *back);
            if (!agreed) {
                m_feeNote->setText(QStringLiteral("%1 到 %2 没有定异地还车费, 请先定好再约定在%2还车。")
                                       .arg(m_fields.trimmedText(kPickup), name));
                return std::nullopt;
            }
            fee = *agreed;
            if (*back != m_pickup)
                m_line = QStringLiteral("异地还车: %1 到 %2, 异地还车费 %3 元")
                             .arg(m_fields.trimmedText(kPickup), name, plainNumber(fee));
        } else {
            // The agreed fee at the agreed branch, the fee table's elsewhere.
            const std::optional<rental::OneWayCharge> charge = rental::oneWayCharge(gCurrentDb(), m_contract, *back);
            if (!charge) {
                m_feeNote->setText(QStringLiteral("异地还车费读取失败: 该合同已不存在。"));
                return std::nullopt;
            }
            fee = charge->fee;
            m_line = charge->line;
        }
        m_fields.setText(kFee, plainNumber(fee));
        m_feeNote->setText(m_line.isEmpty() ? QStringLiteral("原网点还车, 没有异地还车费。") : m_line);
        return fee;
    } catch (const DbError& e) {
        m_feeNote->setText(QStringLiteral("异地还车费读取失败: ") + e.message());
        return std::nullopt;
    }
}

std::optional<double> BranchFields::checkFee()
{
    const std::optional<double> fee = showFee();
    if (!fee) {
        ShowMsg(m_feeNote->text().isEmpty() ? QStringLiteral("异地还车费读取失败!") : m_feeNote->text(), vbInformation);
        if (QWidget* w = m_fields.control(m_side == Side::Out ? kReturn : kActual))
            w->setFocus(Qt::OtherFocusReason);
    }
    return fee;
}
