/*
 * Hashes and checks passwords with libsodium; sodiumKesz starts the library before either call,
 * and each call wipes its UTF-8 copy of the password afterwards.
 */
#include "Jelszo.h"

#include "platform/ado/Error.h"

#include <sodium.h>

namespace components {

namespace {

void sodiumKesz()
{
    // The static runs sodium_init once per process; a failed start is remembered, so every later
    // call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw ado::Error(QStringLiteral("A jelszókezelő könyvtár (libsodium) nem indítható."),
                         QStringLiteral("Jelszo"));
}

} // namespace

QString jelszoKivonat(const QString& jelszo)
{
    sodiumKesz();
    QByteArray pw = jelszo.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(pw.data(), size_t(pw.size()));
    if (rc != 0)
        throw ado::Error(QStringLiteral("A jelszó kivonata nem készíthető el (kevés a memória)."),
                         QStringLiteral("Jelszo"));
    return QString::fromLatin1(out);
}

bool jelszoEgyezik(const QString& jelszo, const QString& kivonat)
{
    if (kivonat.isEmpty())
        return false;
    sodiumKesz();
    const QByteArray h = kivonat.toLatin1();
    // The hash must fit, with its terminating NUL, in the zeroed STRBYTES buffer that the verifier
    // reads; a longer one is refused.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    char hash[crypto_pwhash_STRBYTES] = {};
    memcpy(hash, h.constData(), size_t(h.size()));
    QByteArray pw = jelszo.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash, pw.constData(), quint64(pw.size())) == 0;
    sodium_memzero(pw.data(), size_t(pw.size()));
    return ok;
}

} // namespace components
