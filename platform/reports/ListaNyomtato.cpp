/*
 * Keeps one process-wide factory for ListaNyomtato components: create calls it when one is set and
 * otherwise builds a ReportPrinter.
 */
#include "ListaNyomtato.h"
#include "ReportPrinter.h"

namespace reports {

namespace {

Factory& factory()
{
    static Factory f;
    return f;
}

} // namespace

ParameterArray makeParameterArray(int upperBound)
{
    ParameterArray a;
    for (int i = 0; i < 3; ++i) {
        QStringList row;
        // A negative bound is treated as 0, so each row still holds one element.
        for (int j = 0; j <= std::max(upperBound, 0); ++j)
            row.append(QString());
        a.append(row);
    }
    return a;
}

std::unique_ptr<ListaNyomtato> create()
{
    if (factory())
        return factory()();
    return std::make_unique<ReportPrinter>();
}

void setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace reports
