/*
 * Tests that ui::errorDescription reads the message of each exception kind held in an
 * exception_ptr, with a fallback text for any other, and that currentErrorDescription reads the
 * exception being handled inside a catch.
 */
#include "platform/ui/ErrorDescription.h"

#include "platform/ado/Error.h"
#include "platform/ui/Members.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Wraps any value as a thrown exception, so each case needs no try block of its own.
template <typename E>
std::exception_ptr failure(const E& e)
{
    return std::make_exception_ptr(e);
}

TEST(ErrorDescription, EachKindOfFailureReadsAsItsText)
{
    EXPECT_EQ(ui::errorDescription(failure(ado::Error(QStringLiteral("Nincs kapcsolat."), QStringLiteral("T_Ecsszam")))),
              QStringLiteral("Nincs kapcsolat."));
    EXPECT_EQ(ui::errorDescription(failure(ui::MemberError(QStringLiteral("Nincs ilyen tag: Bezár")))),
              QStringLiteral("Nincs ilyen tag: Bezár"));
    EXPECT_EQ(ui::errorDescription(failure(std::runtime_error("Érvénytelen dátum"))), QStringLiteral("Érvénytelen dátum"));
    // An int carries no message, so the default text comes back, or the second argument when one
    // is given.
    EXPECT_EQ(ui::errorDescription(failure(42)), QStringLiteral("Ismeretlen hiba."));
    EXPECT_EQ(ui::errorDescription(failure(42), QStringLiteral("Más szöveg")), QStringLiteral("Más szöveg"));
}

TEST(ErrorDescription, CurrentFailureInsideCatch)
{
    QString text;
    try {
        throw ado::Error(QStringLiteral("A tábla zárolva."));
    } catch (...) {
        text = ui::currentErrorDescription();
    }
    EXPECT_EQ(text, QStringLiteral("A tábla zárolva."));
}

} // namespace
