#pragma once

#include "Components.h"
#include "DialogParts.h"
#include "TablaSzerkeszto.h"

#include "platform/ado/Recordset.h"

#include <QDialog>

class QListWidget;
class QStackedWidget;
class QTableWidget;

namespace components {

// A master table the asset forms look codes up in, and its rules.
struct Torzstabla {
    QString tabla;
    QString megnevezes;
    TablaSzabalyok szabalyok;
};
QList<Torzstabla> torzstablak();

// A ready query over the asset data. One that reads the assets' balances
// names their columns, and %1 of its statement stands for them
// (server::opening::balances: the kept opening balances and the open
// year's items, else the whole journal).
struct KeszLekerdezes {
    QString megnevezes;
    QString sql;
    QStringList egyenlegek = {};
};
QList<KeszLekerdezes> keszLekerdezesek();
// Its result on cn.
ado::Recordset lekerdezes(ado::Connection& cn, const KeszLekerdezes& k);

// Fills a read-only grid with a recordset (dates as yyyy.mm.dd, amounts
// right-aligned with the locale's grouping).
void racsKitoltes(QTableWidget* racs, const ado::Recordset& rs);

// Mode "ALTTORZS": the master tables, edited in a grid with checks.
class TorzsAdatokAblak : public TableEditorDialog {
    Q_OBJECT
public:
    explicit TorzsAdatokAblak(ado::Connection& cn, QWidget* parent = nullptr);
    // Switches to the table at that row of the list; false when the
    // operator stayed on the current one (unsaved changes).
    bool tablaValasztas(int sor);

private:
    int aktualis_ = -1;
};

// Mode "ALTLEK": ready queries shown in a grid.
class LekerdezesekAblak : public QDialog {
    Q_OBJECT
public:
    explicit LekerdezesekAblak(ado::Connection& cn, QWidget* parent = nullptr);
    bool futtatas(int sor);
    QTableWidget* racs() const { return grdEredmeny; }

private:
    ado::Connection& cn_;
    QListWidget* lstLekerdezesek;
    QTableWidget* grdEredmeny;
};

class TorzsKarbantartoDialogus : public TorzsKarbantarto {
public:
    void setMod(const QString& mod) override { mod_ = mod; }
    QString Mod() const override { return mod_; }
    void setConnection(ado::Connection* c) override { cn_ = c; }
    void setKezeloid(qint16 id) override { kezeloid_ = id; }
    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void Megjelenit() override;

private:
    QString mod_;
    ado::Connection* cn_ = nullptr;
    qint16 kezeloid_ = 0;
    QString nyelv_;
};

} // namespace components
