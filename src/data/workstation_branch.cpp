#include "data/workstation_branch.h"

#include "common/prompts.h"
#include "data/branch_table.h"
#include "data/session.h"
#include "data/settings.h"

#include <QStringList>

namespace {

struct BranchRow
{
    qint64 id = 0;
    QString name;
};

const QString kBranchSetting = QStringLiteral("网点");

WorkstationBranch& current()
{
    static WorkstationBranch branch;
    return branch;
}

QStringList namesOf(const QList<BranchRow>& branches)
{
    QStringList names;
    for (const BranchRow& b : branches)
        names << b.name;
    return names;
}

std::optional<BranchRow> named(const QList<BranchRow>& branches, const QString& name)
{
    for (const BranchRow& b : branches) {
        if (b.name == name)
            return b;
    }
    return std::nullopt;
}

// The branches, in the order they were made.
QList<BranchRow> branchRows(clsCurrentDb& db)
{
    QList<BranchRow> rows;
    for (const Branch& b : readBranches(db))
        rows << BranchRow{b.id, b.name.trimmed()};
    return rows;
}

} // namespace

const WorkstationBranch& workstationBranch()
{
    return current();
}

void setWorkstationBranch(const WorkstationBranch& branch)
{
    current() = branch;
}

bool settleWorkstationBranch(clsCurrentDb& db, const QString& settingsFile)
{
    const QList<BranchRow> branches = branchRows(db);
    const QString setting = readIniEntry(kBranchSetting, settingsFile).value_or(QString());
    if (!setting.isEmpty() && !named(branches, setting)) {
        ShowMsg(QStringLiteral("本工作站设置的网点“%1”在数据库中没有, 不能登录。\n数据库中的网点: %2\n"
                               "请在设置文件 %3 中把“%4=”改为其中之一, 或删去这一行后重新登录再选。")
                    .arg(setting, namesOf(branches).join(QStringLiteral("、")),
                         settingsFile.isEmpty() ? defaultSettingsFile() : settingsFile, kBranchSetting),
                vbInformation);
        return false;
    }
    if (branches.size() <= 1) {
        // One office: its one branch, never asked, never shown.
        setWorkstationBranch(branches.isEmpty() ? WorkstationBranch{}
                                                : WorkstationBranch{branches[0].id, branches[0].name, false});
        setWorkstationBranchName(QString());
        return true;
    }
    QString chosen = setting;
    if (chosen.isEmpty()) {
        const std::optional<QString> answer =
            InputBox(QStringLiteral("本工作站第一次在连锁网点中登录, 请选择本工作站所在的网点:"), GetCaptionTag(),
                     branches[0].name, namesOf(branches));
        if (!answer) {
            ShowMsg(QStringLiteral("没有选择网点, 不能登录。"), vbInformation);
            return false;
        }
        chosen = answer->trimmed();
        if (!named(branches, chosen)) {
            ShowMsg(QStringLiteral("数据库中没有网点“%1”, 不能登录。").arg(chosen), vbInformation);
            return false;
        }
        if (!WriteIni(kBranchSetting, chosen, settingsFile))
            ShowMsg(QStringLiteral("本工作站的网点“%1”没能写入设置文件, 下次登录时还会再问。").arg(chosen),
                    vbInformation);
    }
    const BranchRow branch = *named(branches, chosen);
    setWorkstationBranch(WorkstationBranch{branch.id, branch.name, true});
    // What the rental actions take as this workstation's branch.
    setWorkstationBranchName(branch.name);
    return true;
}
