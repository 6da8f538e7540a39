/*
 * Replaces the browse dialog for tests. Each setter fills a pending record, and each Megjelenit
 * call stamps the three flags on it and appends it to a shared Tallozasok, together with the sort
 * column. Valasztott returns whatever key is preset there. The pending record lives across calls,
 * so a setting not repeated carries over to the next call. TallozoCsere installs a factory that
 * builds these dialogs and puts the previous factory back when it goes out of scope. The
 * Tallozasok must outlive the guard, because the factory holds it by reference.
 */
#pragma once

#include "asset_library/register/VidrolTorzs.h"
#include "platform/components/Components.h"

#include <QList>
#include <QVariant>
#include <memory>

// A browse dialog that records what it was given and picks a preset key.
namespace registertest {

struct Tallozasok {
    QList<VidrolTorzs::Tallozas> hivasok;
    QList<QVariant> rendezok;
    QString valasztas;
};

class TallozoPotlo : public components::Tallozo {
public:
    explicit TallozoPotlo(Tallozasok& t) : t_(t) {}
    void setConnection(ado::Connection*) override {}
    void setNyelv(const QString&) override {}
    void setKezeloid(qint32) override {}
    void setFelirat(const QString& f) override { h_.felirat = f; }
    void setTallozoEljaras(const QString& e) override { h_.eljaras = e; }
    void setRendezoOszlop(const QVariant& o) override { rendezo_ = o; }
    void setKulcsmezo(const QString& k) override { h_.kulcsmezo = k; }
    void setKezdoErtek(const QString& k) override { h_.kezdoErtek = k; }
    void Megjelenit(bool a, bool b, bool c, bool&, QString&) override
    {
        h_.k1 = a;
        h_.k2 = b;
        h_.k3 = c;
        t_.hivasok.append(h_);
        t_.rendezok.append(rendezo_);
    }
    QString Valasztott() const override { return t_.valasztas; }

private:
    Tallozasok& t_;
    VidrolTorzs::Tallozas h_;
    QVariant rendezo_;
};

// Installs the stand-in for the guard's lifetime.
class TallozoCsere {
public:
    explicit TallozoCsere(Tallozasok& t) : elozo_(components::factories().tallozo)
    {
        components::factories().tallozo = [&t] { return std::make_unique<TallozoPotlo>(t); };
    }
    ~TallozoCsere() { components::factories().tallozo = elozo_; }

private:
    std::function<std::unique_ptr<components::Tallozo>()> elozo_;
};

} // namespace registertest
