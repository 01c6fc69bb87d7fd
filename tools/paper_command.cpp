// carrental-db paper: writes a contract's agreement or receipt as the program prints it, from
// what was stored with the contract, marked as a reprint ("补打"), for reprints in bulk and for
// checks. CONTRACT-ID is the contract's number (合同编号) as the papers show it, or its key.
#include "paper_command.h"

#include "common/command_line.h"
#include "common/utilities.h"
#include "data/db_error.h"
#include "data/safe_file.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/paper_documents.h"
#include "windows/list/paper_printer.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

int usage()
{
    std::fprintf(stderr, "用法: carrental-db paper agreement|receipt LOCATION CONTRACT-ID OUT.pdf [--force]\n"
                         "  agreement: 租车合同; receipt: 还车结算单 (只有已还车的合同才有)。\n"
                         "  CONTRACT-ID: 合同编号, 或合同的 ID。\n"
                         "  --force: 替换已有的 OUT.pdf (数据库文件从不替换)。\n");
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(message));
    return 1;
}

// The contract's key: by its number first, else the key itself when it is one.
std::optional<qint64> contractKey(clsCurrentDb& db, const QString& given)
{
    if (std::optional<qint64> key = rental::contractKeyOfNumber(db, given))
        return key;
    bool isNumber = false;
    const qint64 key = given.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"ID\"=?"), {key});
    return rs.RecordCount() > 0 ? std::optional<qint64>(key) : std::nullopt;
}

int writePaper(const QString& kind, const QString& location, const QString& given, const QString& out, bool force)
{
    // Refused before the database is read: a slip of the arguments costs nothing.
    const FileTargetProblem problem = fileTargetProblem(out, force, location);
    if (problem == FileTargetProblem::Exists)
        return fail(fileTargetProblemText(problem, out) + QStringLiteral("; 要替换它, 请加 --force"));
    if (problem != FileTargetProblem::None)
        return fail(fileTargetProblemText(problem, out));
    clsCurrentDb db(location);
    if (!db.isOpen())
        return fail(db.openError());
    const std::optional<qint64> key = contractKey(db, given);
    if (!key)
        return fail(QStringLiteral("没有合同编号 (或 ID) 为 %1 的合同").arg(given));
    const QDateTime now = currentDateTime();
    PaperDocument paper;
    if (kind == QLatin1String("agreement")) {
        const auto agreement = rental::loadAgreementPaper(db, *key, now);
        if (!agreement)
            return fail(QStringLiteral("没有合同编号 (或 ID) 为 %1 的合同").arg(given));
        paper = PaperDocument{rental::agreementHtml(*agreement), rental::agreementTitle, agreement->contract.number};
    } else {
        const auto receipt = rental::loadReceiptPaper(db, *key, now);
        if (!receipt)
            return fail(QStringLiteral("合同 %1 尚未还车, 没有还车结算单").arg(given));
        paper = PaperDocument{rental::receiptHtml(*receipt), rental::receiptTitle, receipt->contract.number};
    }
    QString error;
    if (!writePaperPdf(paper, out, &error, {force, location}))
        return fail(error);
    std::printf("%s\n", qUtf8Printable(QStringLiteral("已写入 %1").arg(out)));
    return 0;
}

} // namespace

int runPaperCommand(const QStringList& words)
{
    const ParsedCommandLine line = parseCommandLine(words, optionsFromSynopsis(QStringLiteral("[--force]")));
    const QStringList args = line.positional;
    if (args.size() != 4 || (args[0] != QLatin1String("agreement") && args[0] != QLatin1String("receipt")))
        return usage();
    try {
        return writePaper(args[0], args[1], args[2], args[3], line.has(QStringLiteral("--force")));
    } catch (const DbError& e) {
        return fail(e.message());
    }
}
