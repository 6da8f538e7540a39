/*
 * Supplies the numbered-report component through a replaceable factory; with none set,
 * ujListaFuttato returns a ListaFuttatoHelyettes, whose Futtat only shows an information message
 * naming the report code.
 */
#include "ListaFuttato.h"

#include "platform/ui/Messages.h"

namespace components {

namespace {

ListaFuttatoFactory& factory()
{
    static ListaFuttatoFactory f;
    return f;
}

} // namespace

QString ListaFuttatoHelyettes::nemElerheto(const QString& kod)
{
    return QStringLiteral("A(z) %1. számú lista ebben a programban nem érhető el: a lista leírása nem része a "
                          "rendszernek.")
        .arg(kod);
}

// Both arguments are ignored.
void ListaFuttatoHelyettes::Futtat(int, int)
{
    ui::info(nemElerheto(kod_), QStringLiteral("Lista"));
}

std::unique_ptr<ListaFuttato> ujListaFuttato()
{
    if (factory())
        return factory()();
    return std::make_unique<ListaFuttatoHelyettes>();
}

void setListaFuttatoFactory(ListaFuttatoFactory f)
{
    factory() = std::move(f);
}

} // namespace components
