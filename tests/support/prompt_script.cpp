#include "prompt_script.h"

#include <QTest>

PromptScript::PromptScript()
{
    PromptHandlers h;
    h.message = [this](const QString& prompt, int buttons) {
        m_messages << Message{prompt, buttons};
        const int set = buttons & 0x0F;
        if (set != vbYesNo && set != vbYesNoCancel && set != vbRetryQuitElsewhere)
            return vbOK;
        if (m_answers.isEmpty()) {
            QTest::qFail(qUtf8Printable(QStringLiteral("unscripted question: ") + prompt), __FILE__, __LINE__);
            return set == vbYesNo ? vbNo : set == vbYesNoCancel ? vbCancel : vbQuit;
        }
        return m_answers.takeFirst();
    };
    h.input = [this](const QString& prompt, const QString& title, const QString& text,
                     const QStringList& choices) -> std::optional<QString> {
        m_inputs << Input{prompt, title, text, choices};
        if (m_replies.isEmpty()) {
            QTest::qFail(qUtf8Printable(QStringLiteral("unscripted input box: ") + prompt), __FILE__, __LINE__);
            return std::nullopt;
        }
        return m_replies.takeFirst();
    };
    h.end = [this](int code) {
        ++m_endings;
        throw ProgramEnded{code};
    };
    m_previous = setPromptHandlers(h);
    m_previousChooser = setPaperDestinationChooser([this](QWidget*) {
        ++m_papersAsked;
        return m_paperDestination;
    });
}

PromptScript::~PromptScript()
{
    setPromptHandlers(m_previous);
    setPaperDestinationChooser(m_previousChooser);
}

QStringList PromptScript::texts() const
{
    QStringList out;
    for (const Message& m : m_messages)
        out << m.prompt;
    return out;
}
