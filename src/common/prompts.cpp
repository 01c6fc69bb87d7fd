#include "common/prompts.h"

#include <cstdio>
#include <cstdlib>

namespace {

int consoleMessage(const QString& prompt, int buttons)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(prompt));
    // Nobody can answer "重试" here: a tool ends rather than wait for a server.
    if ((buttons & 0x0F) == vbRetryQuitElsewhere)
        return vbQuit;
    return (buttons & vbYesNo) == vbYesNo ? vbYes : vbOK;
}

std::optional<QString> noInput(const QString&, const QString&, const QString&, const QStringList&)
{
    return std::nullopt;
}

[[noreturn]] void quickExit(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

PromptHandlers& handlers()
{
    static PromptHandlers current{consoleMessage, noInput, quickExit};
    return current;
}

} // namespace

QString GetCaptionTag()
{
    return QStringLiteral("-设计制作Tavrel演示版本");
}

int ShowMsg(const QString& prompt, int buttons)
{
    return handlers().message(prompt, buttons);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                const QStringList& choices)
{
    return handlers().input(prompt, title, defaultText, choices);
}

void endProgram(int exitCode)
{
    handlers().end(exitCode);
    quickExit(exitCode); // a handler that returns still ends the run
}

PromptHandlers setPromptHandlers(const PromptHandlers& next)
{
    PromptHandlers previous = handlers();
    if (next.message)
        handlers().message = next.message;
    if (next.input)
        handlers().input = next.input;
    if (next.end)
        handlers().end = next.end;
    return previous;
}
