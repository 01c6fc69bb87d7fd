#pragma once
// Administrator passwords are stored as salted Argon2id hashes, never as typed.
#include <QString>

QString HashPassword(const QString& password);
// False for a null or malformed stored value, whatever was typed.
bool VerifyPassword(const QString& storedHash, const QString& typed);
// True when the stored text is one of our hashes (not a password typed into the column).
bool IsPasswordHash(const QString& stored);
