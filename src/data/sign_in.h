#pragma once
// One sign-in attempt against the administrators table. Every attempt that gets as far as the
// password costs one Argon2id verification, whether or not the name exists, so the time taken
// tells nothing. Failures are counted in the database per typed name and workstation: from the
// third on, the next attempt of that name from that workstation is refused for a while (1 s,
// doubling, at most 30 s), after a restart too. The name's count over every workstation holds
// its next attempt anywhere back as well, but for a few seconds at most, so that guesses from
// one workstation never lock the owner out at another. The wait is checked and the attempt
// counted in one atomic step before the password is looked at: attempts made at the same
// moment get one password check per wait. A successful sign-in clears the counts.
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

// The longest wait a name's failures over every workstation impose.
inline constexpr int kLongestNameWait = 3;
// What is kept of a typed name (and a workstation's name).
inline constexpr int kLongestNameLength = 64;

// A typed name that names no operator is kept (counted, logged) as this word and a keyed hash
// of what was typed ("未知用户名 3f9a..."): a password typed into the name field is never stored.
// The key is the workstation's setting kSignInNameKeySetting, made on first use; workstations
// given the same key count an unknown name's failures together.
inline constexpr const char* kUnknownSignInName = "未知用户名";
inline constexpr const char* kSignInNameKeySetting = "SignInNameKey";
QString unknownSignInName(const QString& typed);

// The wait after this many failures in a row.
int signInWaitSeconds(int failures);

// This workstation's name as the failure count keeps it (the host name).
QString thisWorkstation();

// Throws DbError when the administrators cannot be read; a database whose failure count cannot
// be kept (read-only, or without the table) still signs in, with the in-run limit only.
// workstation: empty for this one (tests stand for others).
SignInResult attemptSignIn(clsCurrentDb& db, const QString& name, const QString& typed,
                           const QString& workstation = QString());
