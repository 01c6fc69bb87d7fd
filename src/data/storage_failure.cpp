#include "data/storage_failure.h"

bool isOwnWords(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

QString storageFailureText(const QString& advice, const QString& engineText)
{
    const QString first = advice.isEmpty() ? QString::fromUtf8(kGeneralFailureAdvice) : advice;
    return engineText.isEmpty() ? first : QStringLiteral("%1 (%2)").arg(first, engineText);
}
