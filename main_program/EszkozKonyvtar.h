#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace ado { class Connection; }

namespace Vidrol {

// The asset library's entry class as the menu commands use it: a new
// instance per command, the hand-over, then Show by form name.
class EszkozKonyvtar {
public:
    virtual ~EszkozKonyvtar() = default;
    virtual void setConnection(ado::Connection* c) = 0;
    virtual void setKezeloid(qint32 k) = 0;
    virtual void setNyelv(const QString& n) = 0;
    virtual bool Show(const QString& FormNev, const QString& PubPropertyName, QVariant* PubPropertyValue,
                      const QVariant& ParamX) = 0;
};

using EszkozKonyvtarGyar = std::function<std::unique_ptr<EszkozKonyvtar>()>;

// A new instance of the library's class Vidroldll (the default), or what a
// test put in its place.
std::unique_ptr<EszkozKonyvtar> ujEszkozKonyvtar();
void setEszkozKonyvtarGyar(EszkozKonyvtarGyar gyar);

} // namespace Vidrol
