// Another workstation moving vehicles between garage places through the vehicle editor itself
// (offscreen), for the reliability tests: it opens the editor on a vehicle, picks a free place
// and presses save, again and again, until it is killed.
//
//   carrental-editor-worker LOCATION --seed S
//
// Prints "ready" once connected and "saved" after each save; every message an operator would
// see is printed as "error <message>".
#include "data/session.h"
#include "support/prompt_script.h"
#include "windows/editors/vehicle_editor.h"
#include "windows/support/window_utils.h"

#include <QApplication>
#include <cstdio>
#include <random>

namespace {
void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: carrental-editor-worker LOCATION [--seed S]\n", stderr);
        return 2;
    }
    const unsigned seed = args.size() >= 4 && args[2] == QLatin1String("--seed") ? args[3].toUInt() : 1;
    auto session = std::make_unique<clsCurrentDb>(args[1]);
    if (!session->isOpen()) {
        say(QStringLiteral("error ") + session->openError());
        return 2;
    }
    setCurrentDb(std::move(session));
    std::mt19937 random(seed);
    PromptScript prompts;
    say(QStringLiteral("ready"));
    for (;;) {
        try {
            const RecordSet vehicles = gCurrentDb().OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\""));
            const RecordSet free =
                gCurrentDb().OpenRecordset(QStringLiteral("select \"车库名称\" from \"车库信息\" where \"车牌号\"=?"),
                                           {QString(QLatin1String(""))});
            if (vehicles.RecordCount() == 0 || free.RecordCount() == 0)
                continue;
            const auto pick = [&](const RecordSet& rs) {
                return std::uniform_int_distribution<int>(0, rs.RecordCount() - 1)(random);
            };
            VehicleEditor editor;
            setTag(&editor, QStringLiteral(" ID=") + vehicles.text(pick(vehicles), 0));
            editor.show();
            QCoreApplication::processEvents();
            editor.setControlText(QStringLiteral("车位"), free.text(pick(free), 0));
            editor.save();
            if (!editor.isVisible() && prompts.count() == 0)
                say(QStringLiteral("saved"));
        } catch (const DbError& e) {
            say(QStringLiteral("error ") + e.message());
        }
        for (const PromptScript::Message& m : prompts.messages())
            say(QStringLiteral("error ") + m.prompt);
        prompts.clear();
    }
}
