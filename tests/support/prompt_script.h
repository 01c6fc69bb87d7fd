#pragma once
// Answers the program's message boxes, input boxes and its end, the way an operator would,
// without showing a window. Installed for the lifetime of the object.
#include "common/prompts.h"
#include "windows/list/paper_printer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Thrown where the program would end.
struct ProgramEnded
{
    int exitCode;
};

class PromptScript
{
public:
    struct Message
    {
        QString prompt;
        int buttons;
    };

    PromptScript();
    ~PromptScript();
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    // Answers for the next Yes/No questions, in order. A question with no answer left fails the
    // running test (and is answered No): an unexpected question is a fault, not a silent yes.
    void answer(int button) { m_answers << button; }
    // Replies for the next input boxes; std::nullopt is Cancel. An input box with no reply left
    // fails the running test (and is cancelled).
    void reply(const std::optional<QString>& text) { m_replies << text; }

    const QList<Message>& messages() const { return m_messages; }
    QStringList texts() const;
    QString last() const { return m_messages.isEmpty() ? QString() : m_messages.last().prompt; }
    int count() const { return static_cast<int>(m_messages.size()); }
    void clear() { m_messages.clear(); }

    struct Input
    {
        QString prompt, title, text;
        QStringList choices; // offered by a choosing box
    };
    const QList<Input>& inputs() const { return m_inputs; }

    // Where papers (agreements, receipts) go: nowhere unless a test says so, and never to a
    // real dialog. Counts the papers asked for.
    void sendPapersTo(PaperDestination destination) { m_paperDestination = destination; }
    int papersAsked() const { return m_papersAsked; }
    int endings() const { return m_endings; }
    // Answers and replies scripted but not asked for.
    int unusedAnswers() const { return static_cast<int>(m_answers.size() + m_replies.size()); }

private:
    QList<Message> m_messages;
    QList<int> m_answers;
    QList<std::optional<QString>> m_replies;
    QList<Input> m_inputs;
    int m_endings = 0;
    PromptHandlers m_previous;
    PaperDestination m_paperDestination = PaperDestination::Cancel;
    int m_papersAsked = 0;
    std::function<PaperDestination(QWidget*)> m_previousChooser;
};
