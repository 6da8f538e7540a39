#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ado { class Connection; class Recordset; }

namespace reports {

// Report parameters as the library hands them over: three rows (index 0
// unused, 1 the names written "{name}", 2 the values), each with one
// element per parameter index; element 0 of each row is unused.
using ParameterArray = QList<QStringList>;

// Makes an array of three rows of n + 1 empty texts.
ParameterArray makeParameterArray(int upperBound);

// Output of a report (the numeric option).
enum Kimenet {
    Elonezet = 0,   // print preview, from which the operator prints or saves a PDF
    Nyomtato = 1,   // straight to the default printer
    PdfFajl = 2,    // a PDF file (ReportPrinter::setPdfFajl)
};

// The report-printing component: the library sets these in this order and
// then calls Nyomtatas once. Tests put a scripted one in place (setFactory).
class ListaNyomtato {
public:
    virtual ~ListaNyomtato() = default;

    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void setConnection(ado::Connection* cn) = 0;
    virtual void setKezeloid(qint16 kezeloid) = 0;
    // Kimenet; 0 = print preview.
    virtual void setKimenet(int kimenet) = 0;
    // True: the page header and footer of the definition are printed.
    virtual void setFejlecLablec(bool igen) = 0;
    // Produces the report of the definition file from the rows and the
    // parameters; returns when done. The extra texts and the number are
    // reserved and not read. Throws reports::Error on failure.
    virtual void Nyomtatas(ado::Recordset& rs, const QString& file, const ParameterArray& pairs,
                           const QStringList& extra, int number) = 0;
};

using Factory = std::function<std::unique_ptr<ListaNyomtato>()>;

// A new component; the real engine unless a test installed a factory.
std::unique_ptr<ListaNyomtato> create();
// An empty factory restores the real engine.
void setFactory(Factory factory);

} // namespace reports
