#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

class QComboBox;
class QWidget;

namespace tools {

// Small set-up routines of the main program for forms and the database.
class clsalapfelallas {
public:
    void Nyomtato_beallitas();
    // The form's caption from the computer name ("Gépnév:" and the name);
    // records the computer and the user name for the process. Without a
    // user name the caption is the program's version and nothing is kept.
    void tavszamolas(QWidget* frm);
    QString constring() const { return constring_; }
    void setConstring(const QString& vData) { constring_ = vData; }
    // Puts frm in the middle of par's size, measured from frm's own origin.
    void elhelyez(QWidget* frm, QWidget* par);
    // The same in twips: frm's new left and top.
    static QPointF elhelyezes(const QSizeF& frm, const QSizeF& par);
    // Writes the server type into the first row of Y_TECH (or a new row)
    // on the shared connection.
    void Servertipus();
    // Adds the ODBC driver descriptions of the user's odbc.ini to the list.
    void providerfeltolt(QComboBox* cmb);
    // The text a line of odbc.ini adds to the list; false for a line that
    // adds nothing; ado::Error when nothing is left of its text.
    static bool providerSor(const QString& sor, QString* szoveg);

private:
    QString constring_;
};

} // namespace tools
