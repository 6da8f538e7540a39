#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace ado { class Connection; }

// The lookup dialog of a grid cell: lists the rows of a table or of a
// browse procedure, with a filter, and returns the chosen row's field.
// The members are set in the order they are declared, then Megmutat.
namespace components {

class Karbantartas {
public:
    virtual ~Karbantartas() = default;

    virtual void setNyelv(const QString& nyelv) { Nyelv = nyelv; }
    virtual void setCn(ado::Connection* cn) { Cn = cn; }
    // A table name, or a procedure name followed by its arguments.
    virtual void setTablanev(const QString& nev) { tablanev = nev; }
    virtual void setVisszamezo(const QString& mezo) { Visszamezo = mezo; }
    virtual void setKezeloid(qint32 id) { Kezeloid = id; }
    // Modal; returns when the operator has chosen or cancelled.
    virtual void Megmutat(bool a, bool b, bool c, bool d);
    // The chosen row's Visszamezo; "" when nothing was chosen.
    virtual QString KivalID() const { return kivalID_; }

    using Factory = std::function<std::unique_ptr<Karbantartas>()>;
    // A new dialog; nullptr when it cannot be made.
    static std::unique_ptr<Karbantartas> create();
    // Tests put their own in place; an empty factory restores the dialog.
    static void setFactory(Factory f);

protected:
    QString Nyelv;
    QPointer<ado::Connection> Cn;
    QString tablanev;
    QString Visszamezo;
    qint32 Kezeloid = 0;
    QString kivalID_;
};

} // namespace components
