#include "rental/handover_fields.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/fitness_tables.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <cmath>

using namespace rental;

namespace {

EditorField figure(const char* objectName, const char* label, const QString& column, bool shownOnly)
{
    EditorField f;
    f.objectName = QString::fromLatin1(objectName);
    f.label = QString::fromUtf8(label);
    f.column = column;
    f.shownOnly = shownOnly;
    return f;
}

QList<EditorField> handoverFields(HandoverFields::Side side)
{
    if (side == HandoverFields::Side::Out)
        return {figure("Text19", "出车里程(km)", handover::mileageOut, false),
                figure("Text20", "出车油量(0-8)", handover::fuelOut, false)};
    return {figure("Text19", "出车里程(km)", handover::mileageOut, true),
            figure("Text20", "出车油量(0-8)", handover::fuelOut, true),
            figure("Text21", "还车里程(km)", handover::mileageIn, false),
            figure("Text22", "还车油量(0-8)", handover::fuelIn, false)};
}

QGroupBox* makeBox(QWidget* window)
{
    auto* box = new QGroupBox(QStringLiteral("驾驶资格与车况"), window);
    box->setObjectName(QStringLiteral("fraHandover"));
    return box;
}

QString fuelText(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QString();
}

QString mileageText(const std::optional<double>& v)
{
    return v ? plainNumber(*v) : QString();
}

} // namespace

HandoverFields::HandoverFields(QWidget* window, Side side)
    : m_side(side), m_box(makeBox(window)), m_fields(m_box, handoverFields(side)), m_note(new QLabel(m_box))
{
    m_note->setObjectName(QStringLiteral("lblHandover"));
    m_note->setWordWrap(true);
    auto* grid = new QGridLayout(m_box);
    m_fields.layOutPairs(grid, 2);
    grid->addWidget(m_note, grid->rowCount(), 0, 1, 4);
    grid->setColumnMinimumWidth(1, 160);
    grid->setColumnMinimumWidth(3, 160);
}

void HandoverFields::show(const ContractCondition& stored)
{
    m_fields.setText(handover::mileageOut, mileageText(stored.mileageOut));
    m_fields.setText(handover::fuelOut, fuelText(stored.fuelOut));
    if (m_side == Side::In) {
        m_fields.setText(handover::mileageIn, mileageText(stored.mileageIn));
        m_fields.setText(handover::fuelIn, fuelText(stored.fuelIn));
    }
}

bool HandoverFields::read(ContractCondition& into) const
{
    const QString mileageColumn = m_side == Side::Out ? handover::mileageOut : handover::mileageIn;
    const auto refuse = [this](const QString& column, const QString& message) {
        ShowMsg(message, vbInformation);
        m_fields.control(column)->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // The side shown only is read as shown.
    ContractCondition c;
    for (const QString& column : {handover::mileageOut, handover::mileageIn}) {
        if (!m_fields.control(column))
            continue;
        const QString text = m_fields.trimmedText(column);
        std::optional<double> value;
        if (!text.isEmpty()) {
            value = readAmount(text);
            if (!value || *value < 0)
                return refuse(column, QStringLiteral("%1 必须填写不小于 0 的数字!").arg(column));
        }
        (column == handover::mileageOut ? c.mileageOut : c.mileageIn) = value;
    }
    for (const QString& column : {handover::fuelOut, handover::fuelIn}) {
        if (!m_fields.control(column))
            continue;
        const QString text = m_fields.trimmedText(column);
        std::optional<int> value;
        if (!text.isEmpty()) {
            const std::optional<double> read = readAmount(text);
            if (!read || *read < 0 || *read > handover::fullTank || std::floor(*read) != *read)
                return refuse(
                    column,
                    QStringLiteral("%1 必须填写 0 到 %2 之间的整数 (几分之八箱)!").arg(column).arg(handover::fullTank));
            value = static_cast<int>(*read);
        }
        (column == handover::fuelOut ? c.fuelOut : c.fuelIn) = value;
    }
    if (const QString problem = conditionProblem(c); !problem.isEmpty())
        return refuse(mileageColumn, problem);
    into = c;
    return true;
}
