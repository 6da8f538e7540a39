#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ado { class Connection; }
namespace server::schema { struct Column; struct Table; }

namespace components {

class TablaModell;

// What the editor checks beyond the column types.
struct TablaSzabalyok {
    QStringList rejtett;                         // columns not shown
    QString kodOszlop;                           // required, unique among the current rows
    QList<QPair<QString, QString>> hivatkozok;   // (table, column) that use the code
    QStringList vedettKodok;                     // codes the system itself needs
    QList<QPair<QString, QStringList>> ertekek;  // allowed values of a column
    // Checks over all rows; each text is one refusal.
    std::function<QStringList(const TablaModell&)> tovabbi;
};

// One cell's text turned into the value bound for the column; nullopt and
// a Hungarian message when the text does not fit the column.
std::optional<QVariant> cellaErtek(const server::schema::Column& c, const QString& szoveg, QString* hiba);
// A value read from the database as the editor shows it.
QString cellaSzoveg(const server::schema::Column& c, const QVariant& v);

// The rows of one table of the schema, edited in memory and saved in one
// transaction. Rows are identified by the table's identity column; a table
// without one is read-only.
class TablaModell {
public:
    TablaModell(ado::Connection& cn, const server::schema::Table& t, TablaSzabalyok szabalyok = {},
                int sorKorlat = 0);

    const server::schema::Table& tabla() const { return *t_; }
    bool szerkesztheto() const { return kulcs_ >= 0; }
    // The columns shown, as indexes of the table's columns.
    const QList<int>& oszlopok() const { return lathato_; }
    QString fejlec(int oszlop) const;
    bool oszlopSzerkesztheto(int oszlop) const;

    void betoltes();
    // True when the row limit cut the rows read.
    bool csonka() const { return csonka_; }
    int sorSzam() const { return int(sorok_.size()); }
    QString szoveg(int sor, int oszlop) const;
    // A row's text of a column by name (shown or not); its key (null when new).
    QString ertek(int sor, const QString& oszlop) const;
    QVariant azonosito(int sor) const;
    void setSzoveg(int sor, int oszlop, const QString& szoveg);
    int ujSor();
    void torles(int sor);
    bool modositott() const;

    struct Hiba {
        int sor = -1;
        int oszlop = -1;
        QString szoveg;
    };
    // Every check; empty when the rows may be saved.
    QList<Hiba> ellenorzes() const;
    // Checks, then writes every change in one transaction and reads the
    // rows again. ado::Error (nothing written) on failure.
    void mentes();

private:
    struct Sor {
        QVariant id;            // null for a new row
        QStringList ertek;      // text per column of the table
        QStringList eredeti;
    };
    QVariant ertekVagyHiba(int sor, int oszlop, QList<Hiba>* hibak) const;
    int oszlopIndex(const QString& nev) const;

    ado::Connection& cn_;
    const server::schema::Table* t_;
    TablaSzabalyok sz_;
    int sorKorlat_;
    int kulcs_ = -1;
    QList<int> lathato_;
    QList<Sor> sorok_;
    QList<QPair<QVariant, QString>> torlendok_;   // id, original code
    bool csonka_ = false;
};

// A grid over a TablaModell with "Új sor", "Sor törlése", "Mentés" and
// "Elvetés"; Insert and Ctrl+Delete do the same as the buttons.
class TablaSzerkeszto : public QWidget {
    Q_OBJECT
public:
    TablaSzerkeszto(ado::Connection& cn, const server::schema::Table& t, TablaSzabalyok szabalyok = {},
                    int sorKorlat = 0, QWidget* parent = nullptr);
    ~TablaSzerkeszto() override;

    TablaModell& modell() { return modell_; }
    QTableWidget* racs() const { return grdTabla; }

    bool betoltes();
    bool mentes();
    void ujSor();
    void sorTorles();
    // Asks whether unsaved changes are to be saved; false when the operator
    // cancelled (or the save failed) and the editor must stay.
    bool elhagyhato();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void kitoltes();

    TablaModell modell_;
    QTableWidget* grdTabla;
    QLabel* lblMegjegyzes;
    QPushButton* cmdUj;
    QPushButton* cmdTorol;
    QPushButton* cmdMentes;
    QPushButton* cmdElvet;
    bool kitoltesAlatt_ = false;
};

} // namespace components
