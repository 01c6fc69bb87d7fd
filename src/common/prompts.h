#pragma once
// The three ways the program talks back to the operator: a message box, a one-line input box
// and ending the run. Each goes through one replaceable handler, so the widgets can install
// real dialogs and tests can answer them without a window.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Button codes of ShowMsg, combined by addition (4 + 32 = 36: Yes/No with a question icon).
constexpr int vbOKOnly = 0;
constexpr int vbYesNo = 4;
// "是", "否" and "取消": a choice of two, or neither.
constexpr int vbYesNoCancel = 3;
// "重试", "退出" and "另选数据库位置": for a database that cannot be reached.
constexpr int vbRetryQuitElsewhere = 2;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbYes = 6;
constexpr int vbNo = 7;
constexpr int vbQuit = 3;
constexpr int vbRetry = 4;
constexpr int vbElsewhere = 5;

// "-设计制作Tavrel演示版本": appended to captions, the title of every message and input box.
QString GetCaptionTag();

// Shows the prompt with the given button code; returns the pressed button's code.
int ShowMsg(const QString& prompt, int buttons = vbInformation);

// A single-line input box. Returns nothing when the operator cancels. With choices, the box
// offers only those (a drop-down list, defaultText the one chosen first).
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                const QStringList& choices = {});

// Ends the program at once: no further windows, no clean-up code.
[[noreturn]] void endProgram(int exitCode = 0);

struct PromptHandlers
{
    std::function<int(const QString& prompt, int buttons)> message;
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& text,
                                         const QStringList& choices)>
        input;
    // Must not return (it may throw, as the tests do).
    std::function<void(int exitCode)> end;
};

// Installs new handlers and returns the previous ones. An empty member keeps the current handler.
PromptHandlers setPromptHandlers(const PromptHandlers& handlers);
