#include "data/password.h"

#include <QAtomicInt>
#include <sodium.h>
#include <stdexcept>

namespace {
QAtomicInt verifications;

// The hash of 32 random bytes that were then thrown away, made with the parameters that
// hashPassword uses, so that verifying against it costs what verifying a real one costs.
constexpr const char* kDummyHash =
    "$argon2id$v=19$m=65536,t=2,p=1$5Iv977zRDEJDv9fHfuZjLQ$3xkg81tsAKR4em2dWJj5akw+1B9DUPRSjbb2UW5xQm4";

bool verifyHash(const QByteArray& hash, const QString& typed)
{
    const QByteArray bytes = typed.toUtf8();
    verifications.fetchAndAddRelaxed(1);
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& typed)
{
    if (!isPasswordHash(storedHash))
        return false;
    ensureSodium();
    return verifyHash(storedHash.toLatin1(), typed);
}

bool verifyPasswordInConstantTime(const std::optional<QString>& storedHash, const QString& typed)
{
    if (storedHash && isPasswordHash(*storedHash))
        return verifyPassword(*storedHash, typed);
    ensureSodium();
    verifyHash(QByteArray(kDummyHash), typed);
    return false;
}

int passwordVerificationCount()
{
    return verifications.loadRelaxed();
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) && stored.size() < crypto_pwhash_STRBYTES;
}
