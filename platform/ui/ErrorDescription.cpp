#include "ErrorDescription.h"

#include "Members.h"
#include "platform/ado/Error.h"

namespace ui {

QString errorDescription(const std::exception_ptr& failure, const QString& unknown)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ado::Error& e) {
        return e.description();
    } catch (const MemberError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}

QString currentErrorDescription(const QString& unknown)
{
    return errorDescription(std::current_exception(), unknown);
}

} // namespace ui
