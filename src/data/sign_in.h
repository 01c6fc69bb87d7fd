#pragma once
// One sign-in attempt against the administrators table. Every attempt that gets as far as the
// password costs one Argon2id verification, whether or not the name exists, so the time taken
// tells nothing. Failures are counted in the database per typed name: from the third on, the
// next attempt of that name is refused for a while (1 s, doubling, at most 30 s), on every
// workstation and after a restart; a successful sign-in clears the count.
#include <QString>
#include <optional>

class clsCurrentDb;

struct SignInResult
{
    enum class Outcome
    {
        Accepted,
        Refused, // wrong name or password
        Waiting  // too soon after earlier failures; the password was not looked at
    };
    Outcome outcome = Outcome::Refused;
    // Refused: the wait now in force for the next attempt (0: none); Waiting: what is left.
    int waitSeconds = 0;
    std::optional<qint64> adminId; // Accepted
};

// The wait after this many failures in a row.
int signInWaitSeconds(int failures);

// Throws DbError when the administrators cannot be read; a database whose failure count cannot
// be kept (read-only, or without the table) still signs in, with the in-run limit only.
SignInResult attemptSignIn(clsCurrentDb& db, const QString& name, const QString& typed);
