#pragma once
// Administrator passwords are stored as salted Argon2id hashes, never as typed.
#include <QString>
#include <optional>

// The password a new database's first administrator gets, which every operator knows.
inline constexpr const char* kBuiltInPassword = "kelpo";

QString hashPassword(const QString& password);
// False for a null or malformed stored value, whatever was typed.
bool verifyPassword(const QString& storedHash, const QString& typed);
// The same answer, but always after exactly one Argon2id verification: without a stored hash
// (no such user) or with a malformed one, against a fixed hash that matches nothing typed. So a
// wrong name takes as long as a wrong password.
bool verifyPasswordInConstantTime(const std::optional<QString>& storedHash, const QString& typed);
// True when the stored text is one of our hashes (not a password typed into the column).
bool isPasswordHash(const QString& stored);
// Argon2id verifications run so far in this process.
int passwordVerificationCount();
