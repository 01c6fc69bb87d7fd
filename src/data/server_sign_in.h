#pragma once
// The sign-in on a server whose operators are login roles of their own (carrental-db roles).
// The workstation's stored location names the gate role, which may only call the server's
// sign-in functions. An attempt asks the server's throttle first (cr_sign_in_begin: the wait,
// the count per name and workstation); when no wait holds, the workstation connects as the
// operator's own login role with the typed password, which the server checks (SCRAM-SHA-256).
// That connection completes the sign-in (cr_signed_in), which names the workstation for the
// log. From then on every connection this program opens to the location (lists read on threads
// of their own, a connection made again after a cut) is the operator's, each through the same
// two steps.
#include "data/engine.h"
#include "data/sign_in.h"

#include <QString>
#include <memory>
#include <optional>

class clsCurrentDb;

// Whether the connection is a server's gate role: it may call the sign-in functions and read
// no table of the office.
bool isGateConnection(DbEngine& engine);

// One attempt through the gate. Accepted: *session is the operator's own connection (the
// schema checked), and the program's later connections to the location are his until
// forgetOperatorLogin. A failure to connect for another reason than the password (the server
// gone, an outdated schema) is thrown as DbError. workstation: empty for this one.
SignInResult attemptServerSignIn(clsCurrentDb& gate, const QString& name, const QString& typed,
                                 std::unique_ptr<clsCurrentDb>* session, const QString& workstation = QString());

// The sign-in the database asks for: through the gate on a server set up with operators' login
// roles (the shared session then becomes the operator's own connection; db is gone), else the
// program's own check of the administrators table (attemptSignIn).
SignInResult signInAsTheDatabaseAsks(clsCurrentDb& db, const QString& name, const QString& typed);

// The signed-in operator's login for a new connection to location, the server's check already
// asked (nothing when nobody signed in there through its gate).
std::optional<ServerLogin> operatorLoginFor(const QString& location);
void forgetOperatorLogin();

// The role the signed-in operator has on the server ("店员", "店长" or "老板"); empty when
// nobody signed in through a gate.
QString signedInServerRole();
