/*
 * Turns a stored or current exception into text for the operator by rethrowing it and catching
 * from the most specific type down: ado::Error, MemberError, any std::exception, then anything
 * else. Only the ado::Error branch logs, and only when that error has a detail.
 */
#include "ErrorDescription.h"

#include "ErrorLog.h"
#include "Members.h"
#include "platform/ado/Error.h"

namespace ui {

QString errorDescription(const std::exception_ptr& failure, const QString& unknown)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ado::Error& e) {
        if (!e.detail().isEmpty())
            logFailure(e.description(), e.detail(), e.source());
        return e.description();
    } catch (const MemberError& e) {
        return e.description();
    } catch (const std::exception& e) {
        // what() is read as UTF-8.
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}

QString currentErrorDescription(const QString& unknown)
{
    return errorDescription(std::current_exception(), unknown);
}

QString errorDetail(const std::exception_ptr& failure)
{
    // No exception gives an empty detail.
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const ado::Error& e) {
        return e.detail();
    } catch (...) {
        return QString();
    }
}

QString currentErrorDetail()
{
    return errorDetail(std::current_exception());
}

} // namespace ui
