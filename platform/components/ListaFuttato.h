#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace ado { class Connection; }

namespace components {

// The numbered-report component: the caller sets the connection, the
// language, the operator and the report's number, then runs it.
class ListaFuttato {
public:
    virtual ~ListaFuttato() = default;
    virtual void setConnection(ado::Connection* cn) = 0;
    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void setKezeloid(qint16 id) = 0;
    virtual void setListaKod(const QString& kod) = 0;
    virtual QString ListaKod() const = 0;
    virtual void Futtat(int elso, int masodik) = 0;
};

// This system has no definitions of the numbered lists (701-703, the
// meal-ticket product's differences): running one tells the operator so.
class ListaFuttatoHelyettes : public ListaFuttato {
public:
    void setConnection(ado::Connection* cn) override { cn_ = cn; }
    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void setKezeloid(qint16 id) override { kezeloid_ = id; }
    void setListaKod(const QString& kod) override { kod_ = kod; }
    QString ListaKod() const override { return kod_; }
    void Futtat(int elso, int masodik) override;

    static QString nemElerheto(const QString& kod);

private:
    ado::Connection* cn_ = nullptr;
    QString nyelv_;
    qint16 kezeloid_ = 0;
    QString kod_;
};

using ListaFuttatoFactory = std::function<std::unique_ptr<ListaFuttato>()>;
std::unique_ptr<ListaFuttato> ujListaFuttato();
// Tests put a script in place; an empty factory restores the stand-in.
void setListaFuttatoFactory(ListaFuttatoFactory f);

} // namespace components
