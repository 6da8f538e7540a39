#pragma once

#include "Components.h"
#include "platform/ado/Connection.h"

#include <QPointer>
#include <QString>
#include <QVariant>

namespace components {

// The browse dialog: runs the browse procedure on the given connection,
// lists its rows sorted by RendezoOszlop with the cursor on the row that
// KezdoErtek names; Enter or a double click picks the current row, Esc
// leaves Valasztott empty. Typing in the search line moves the cursor to
// the first row whose sort column (or key) begins with the text.
// Only a procedure whose name holds "_talloz_" is run, and only through the
// connection's procedure-call path (literal arguments, nothing else); any
// other text is refused under "Hiba!" and nothing runs.
class TallozoDialogus : public Tallozo {
public:
    void setConnection(ado::Connection* cn) override { cn_ = cn; }
    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void setKezeloid(qint32 id) override { kezeloid_ = id; }
    void setFelirat(const QString& felirat) override { felirat_ = felirat; }
    void setTallozoEljaras(const QString& hivas) override { hivas_ = hivas; }
    void setRendezoOszlop(const QVariant& oszlop) override { rendezo_ = oszlop; }
    void setKulcsmezo(const QString& mezo) override { kulcsmezo_ = mezo; }
    void setKezdoErtek(const QString& ertek) override { kezdo_ = ertek; }
    void Megjelenit(bool a, bool b, bool c, bool& d, QString& e) override;
    QString Valasztott() const override { return valasztott_; }

    // The procedure named by a call text when it may be browsed: its first
    // word, holding "_talloz_" (letter case ignored); "" otherwise.
    static QString tallozoNev(const QString& hivas);

private:
    QPointer<ado::Connection> cn_;
    QString nyelv_;
    qint32 kezeloid_ = 0;
    QString felirat_;
    QString hivas_;
    QVariant rendezo_;
    QString kulcsmezo_;
    QString kezdo_;
    QString valasztott_;
};

} // namespace components
