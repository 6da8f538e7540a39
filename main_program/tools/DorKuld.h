#pragma once

#include <QString>
#include <functional>
#include <memory>

// The upload library: sends a backup file to the maker's upload server.
// The call takes its eleven arguments in the library's order; a result of
// 0 or less is success, greater than 0 an error code.
namespace tools {

class DorKuldInterface {
public:
    virtual ~DorKuldInterface() = default;
    virtual qint32 DorKuld(quintptr ablak, const QString& kiszolgalo, const QString& felhasznalo,
                           const QString& jelszo, const QString& fajl, const QString& celMappa, const QString& szoveg7,
                           const QString& szoveg8, const QString& szoveg9, const QString& email, qint32 szam) = 0;
};

// The library of this build: there is no upload service, so it sends
// nothing, tells the operator so and returns 0.
std::unique_ptr<DorKuldInterface> createDorKuld();

// Tests put a stand-in in place; an empty factory restores the built one.
using DorKuldFactory = std::function<std::unique_ptr<DorKuldInterface>()>;
void setDorKuldFactory(DorKuldFactory factory);

// The sentence the built library shows.
QString nincsFeltoltesSzoveg();

} // namespace tools
