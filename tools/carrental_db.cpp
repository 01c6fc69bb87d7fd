// carrental-db: makes, upgrades, checks, backs up and restores databases of the program. Its
// commands are the table kCommands below: one entry each (name, arguments, options, a line
// of Chinese description, the function that runs it); the usage text, the checks of the typed
// words and the dispatch all read it. A command in a file of its own registers with one entry.
#include "common/command_line.h"
#include "data/backup.h"
#include "data/database_builder.h"
#include "data/db_error.h"
#include "data/integrity_check.h"
#include "data/location.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "paper_command.h"
#include "rental/core/demo_chain.h"
#include "rental/core/demo_office.h"
#include "report_command.h"
#include "roles_command.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {
int create(const QStringList& args);
int upgrade(const QStringList& args);
int check(const QStringList& args);
int backup(const QStringList& args);
int restore(const QStringList& args);

struct DbCommand
{
    const char* name;
    const char* arguments;   // the words it takes, in order; one in [ ] may be left out
    const char* options;     // "[--demo]"; "[--name VALUE]" for an option with a value
    const char* description; // one line
    // Runs it on the words after the name, already checked against arguments and options.
    int (*run)(const QStringList& args);
};

const DbCommand kCommands[] = {
    {"create", "PATH|URI", "[--demo] [--demo-chain]",
     "新建数据库 (表、视图、三种租车方式和管理员 admin/kelpo); --demo 加入演示数据; --demo-chain "
     "加入三个网点的演示连锁数据; 已有的文件从不覆盖",
     create},
    {"upgrade", "PATH|URI", "", "把旧版程序建的数据库升级到当前版本 (每一步一个事务); 请先备份", upgrade},
    {"check", "PATH|URI", "", "列出违反合同规则的每条记录, 每条一行; 有则退出状态为 1", check},
    {"backup", "LOCATION DEST", "",
     "在各工作站照常工作时把数据库复制到新文件 DEST (PostgreSQL 用 pg_dump 的自定义格式)", backup},
    {"restore", "BACKUP LOCATION", "[--replace]", "检查备份后放到 LOCATION; 只有加 --replace 才替换已有的数据库",
     restore},
    {"roles", "URI OWNER WORKSTATION", "",
     "在 PostgreSQL 数据库上设好所有者角色和工作站角色 (工作站只能读写记录); 以超级用户在 create 之后运行",
     runRolesCommand},
    {"report", "daily|revenue|utilisation|customers|holdings LOCATION",
     "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by day|week|month] [--clerk NAME] [--at \"YYYY-MM-DD HH:MM\"] "
     "[--branch NAME]",
     "以制表符分隔的文本打印老板报表 (日结、营业额、车辆利用率、客户排行、在押与待收); --from 和 --to "
     "含首尾两天, holdings 看 --at 那一刻 (默认现在); --branch 只看一个网点 (合同算在取车网点)",
     runReportCommand},
    {"paper", "agreement|receipt LOCATION CONTRACT-ID OUT.pdf", "[--force]",
     "把一份合同的租车合同或还车结算单按程序打印的样子写成 PDF (补打); 已有的文件只有加 --force 才替换, 数据库从不替换",
     runPaperCommand},
};

QString usageLine(const DbCommand& c)
{
    QString line = QStringLiteral("carrental-db %1 %2").arg(QLatin1String(c.name), QString::fromUtf8(c.arguments));
    if (*c.options)
        line += QLatin1Char(' ') + QString::fromUtf8(c.options);
    return line;
}

void printCommand(const DbCommand& c, std::FILE* to)
{
    std::fprintf(to, "  %s\n      %s\n", qUtf8Printable(usageLine(c)), c.description);
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "用法: carrental-db 命令 参数 [选项]\n");
    for (const DbCommand& c : kCommands)
        printCommand(c, to);
    std::fprintf(to, "  carrental-db --help | --version\n"
                     "      显示本说明 / 版本 (命令后加 --help 显示该命令的说明)\n"
                     "PATH、LOCATION、BACKUP 和 DEST 是 SQLite 数据库文件的路径, PATH|URI 和 LOCATION 也可以是\n"
                     "PostgreSQL 连接 URI (postgresql://host/dbname); 以 \"-\" 开头的路径请写在 \"--\" 之后。\n"
                     "退出状态: 0 成功; 1 失败 (check: 有违反规则的记录); 2 命令行有误。\n");
}

int refuse(const QString& problem, const DbCommand* command)
{
    std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(problem));
    if (command) {
        std::fprintf(stderr, "用法:\n");
        printCommand(*command, stderr);
    } else {
        printUsage(stderr);
    }
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(message));
    return 1;
}

void say(const QString& message)
{
    std::printf("%s\n", qUtf8Printable(message));
}

// The positional words and the options of a checked command line.
ParsedCommandLine parsed(const QStringList& args, const char* options)
{
    return parseCommandLine(args, optionsFromSynopsis(QString::fromUtf8(options)));
}

std::unique_ptr<clsCurrentDb> openExisting(const QString& location)
{
    auto db = std::make_unique<clsCurrentDb>(location, clsCurrentDb::SchemaCheck::TablesOnly);
    if (!db->isOpen())
        throw DbError(db->openError());
    return db;
}

void printLines(const QStringList& lines, std::FILE* to)
{
    for (const QString& line : lines)
        std::fprintf(to, "%s\n", qUtf8Printable(line));
}

int create(const QStringList& args)
{
    const ParsedCommandLine line = parsed(args, "[--demo] [--demo-chain]");
    const QString location = line.positional[0];
    CreateOptions options;
    options.chain = line.has(QStringLiteral("--demo-chain"));
    options.demo = options.chain || line.has(QStringLiteral("--demo"));
    if (options.chain && line.has(QStringLiteral("--demo"))) {
        std::fprintf(stderr, "carrental-db: --demo 和 --demo-chain 只能选一个\n");
        return 2;
    }
    createDatabase(location, options);
    say(options.chain ? QStringLiteral("已创建 %1 (含三个网点的演示连锁数据)").arg(locationForDisplay(location))
        : options.demo ? QStringLiteral("已创建 %1 (含演示数据)").arg(locationForDisplay(location))
                       : QStringLiteral("已创建 %1").arg(locationForDisplay(location)));
    return 0;
}

int upgrade(const QStringList& args)
{
    const QString location = parsed(args, "").positional[0];
    const auto db = openExisting(location);
    const int from = schemaVersion(*db);
    if (from > newestSchemaVersion())
        return fail(schemaVersionProblem(from, location));
    int to = from;
    QStringList putBack;
    try {
        putBack = findSchemaDifferences(*db);
        to = upgradeSchema(*db);
    } catch (const DbError& e) {
        // A vehicle on two open contracts cannot take the rule of one: those records first.
        std::fprintf(stderr, "carrental-db: %s 的升级失败, 已撤销: %s\n", qUtf8Printable(locationForDisplay(location)),
                     qUtf8Printable(e.message()));
        const QStringList broken = findBrokenRecords(*db);
        if (!broken.isEmpty()) {
            std::fprintf(stderr, "carrental-db: 请先用旧版程序修正这些记录:\n");
            printLines(broken, stderr);
        }
        return 1;
    }
    if (to == from && !putBack.isEmpty()) {
        say(QStringLiteral("已恢复 %1 的规则 (第 %2 版):").arg(locationForDisplay(location)).arg(to));
        printLines(putBack, stdout);
    } else if (to == from) {
        say(QStringLiteral("%1 已是第 %2 版").arg(locationForDisplay(location)).arg(to));
    } else {
        say(QStringLiteral("已把 %1 从第 %2 版升级到第 %3 版").arg(locationForDisplay(location)).arg(from).arg(to));
    }
    // The rules guard every change from now on; records broken before stay until mended.
    const QStringList broken = findBrokenRecords(*db);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "carrental-db: 这些记录已违反规则, 请在程序中修正:\n");
        printLines(broken, stderr);
    }
    return 0;
}

int check(const QStringList& args)
{
    const QString location = parsed(args, "").positional[0];
    const auto db = openExisting(location);
    QStringList differences = findSchemaDifferences(*db);
    const QStringList broken = findBrokenRecords(*db);
    // A number that says another version than the contents (a reloaded dump, a number set by hand).
    const int version = schemaVersion(*db);
    if (differences.isEmpty() && version != newestSchemaVersion())
        differences << QStringLiteral("数据库的版本号是 %1, 内容却是第 %2 版").arg(version).arg(newestSchemaVersion());
    printLines(differences, stdout);
    printLines(broken, stdout);
    const QString switchedOff = rulesSwitchedOff(*db);
    if (!switchedOff.isEmpty())
        std::printf("%s\n", qUtf8Printable(switchedOff));
    if (!differences.isEmpty())
        std::fprintf(stderr, "carrental-db: %s 的规则不完整; 运行 carrental-db upgrade %s 可以恢复\n",
                     qUtf8Printable(locationForDisplay(location)), qUtf8Printable(locationForDisplay(location)));
    return broken.isEmpty() && differences.isEmpty() && switchedOff.isEmpty() ? 0 : 1;
}

int backup(const QStringList& args)
{
    const QStringList words = parsed(args, "").positional;
    backupDatabase(words[0], words[1]);
    say(QStringLiteral("已把 %1 备份到 %2").arg(locationForDisplay(words[0]), words[1]));
    return 0;
}

int restore(const QStringList& args)
{
    const ParsedCommandLine line = parsed(args, "[--replace]");
    const QString copy = line.positional[0];
    const QString location = line.positional[1];
    restoreDatabase(copy, location, line.has(QStringLiteral("--replace")));
    say(QStringLiteral("已用 %2 恢复 %1").arg(locationForDisplay(location), copy));
    return 0;
}

// Whether the typed positional words fit the command's arguments.
bool argumentsFit(const DbCommand& c, int given)
{
    const QStringList words = QString::fromUtf8(c.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int optional =
        int(std::count_if(words.begin(), words.end(), [](const QString& w) { return w.startsWith(QLatin1Char('[')); }));
    return given >= words.size() - optional && given <= words.size();
}
} // namespace

int main(int argc, char** argv)
{
    keepQtNoticesOffErrorStream();
    setDemoOfficeMaker(rental::fillDemoOffice);
    setDemoChainMaker(rental::fillDemoChain);
    // The papers are laid out with the fonts of a screen, which the command needs none of.
    const bool papers = argc > 1 && qstrcmp(argv[1], "paper") == 0;
    if (papers && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        papers ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return refuse(QStringLiteral("缺少命令"), nullptr);
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        return 0;
    }
    if (name == QLatin1String("--version")) {
        std::printf("carrental-db %s\n", CARRENTAL_VERSION);
        return 0;
    }
    const DbCommand* command = nullptr;
    for (const DbCommand& c : kCommands)
        if (name == QLatin1String(c.name))
            command = &c;
    if (!command)
        return refuse(QStringLiteral("未知的命令: %1").arg(name), nullptr);
    if (asksForHelp(args)) {
        std::printf("用法:\n");
        printCommand(*command, stdout);
        return 0;
    }
    const ParsedCommandLine line = parsed(args, command->options);
    if (!line.problem.isEmpty())
        return refuse(line.problem, command);
    if (!argumentsFit(*command, int(line.positional.size())))
        return refuse(QStringLiteral("%1 的参数个数不对").arg(name), command);
    try {
        return command->run(args);
    } catch (const DbError& e) {
        return fail(e.message());
    }
}
