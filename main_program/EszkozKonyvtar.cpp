/*
 * Builds the asset library's entry object for each menu command. By default this is a wrapper that
 * forwards every call to its own Vidroldll member. A factory installed through
 * setEszkozKonyvtarGyar takes its place.
 */
#include "EszkozKonyvtar.h"

#include "asset_library/Vidroldll.h"

namespace Vidrol {

namespace {

class VidroldllPeldany : public EszkozKonyvtar {
public:
    void setConnection(ado::Connection* c) override { v_.setConnection(c); }
    void setKezeloid(qint32 k) override { v_.setKezeloid(k); }
    void setNyelv(const QString& n) override { v_.setNyelv(n); }
    bool Show(const QString& FormNev, const QString& PubPropertyName, QVariant* PubPropertyValue,
              const QVariant& ParamX) override
    {
        return v_.Show(FormNev, PubPropertyName, PubPropertyValue, ParamX);
    }

private:
    Vidroldll v_;
};

EszkozKonyvtarGyar& gyar()
{
    static EszkozKonyvtarGyar g;
    return g;
}

} // namespace

std::unique_ptr<EszkozKonyvtar> ujEszkozKonyvtar()
{
    // The default-constructed factory is empty, so the wrapper is used until a factory is set; an
    // empty factory set later brings the wrapper back.
    if (gyar())
        return gyar()();
    return std::make_unique<VidroldllPeldany>();
}

void setEszkozKonyvtarGyar(EszkozKonyvtarGyar g)
{
    gyar() = std::move(g);
}

} // namespace Vidrol
