/*
 * Implements control arrays purely by object name: member k of array "X" is the widget "X_k"
 * somewhere below the form. tagNev and tag are the shared naming and lookup. betolt clones member
 * 0's settings into a new hidden widget in the same container, kiurit detaches and deletes a
 * loaded member, and darab derives the count by scanning names. No state is kept apart from the
 * widgets' names.
 */
#include "VezerloTomb.h"

#include "platform/trusol/uctlTrusol.h"

#include <QLabel>
#include <stdexcept>

namespace vezerlotomb {

QString tagNev(const QString& tomb, int k)
{
    return tomb + QLatin1Char('_') + QString::number(k);
}

QWidget* tag(QWidget* form, const QString& tomb, int k)
{
    if (!form)
        return nullptr;
    const QString nev = tagNev(tomb, k);
    // The form itself counts as a member when it carries the name.
    if (form->objectName() == nev)
        return form;
    return form->findChild<QWidget*>(nev);
}

namespace {

void kozosBeallitas(const QWidget* minta, QWidget* uj)
{
    uj->setGeometry(minta->geometry());
    uj->setFont(minta->font());
    uj->setToolTip(minta->toolTip());
    uj->setEnabled(minta->isEnabled());
    uj->setSizePolicy(minta->sizePolicy());
    // Copies start hidden; showing them is left to the caller.
    uj->hide();
}

} // namespace

QWidget* betolt(QWidget* form, const QString& tomb, int k)
{
    QWidget* minta = tag(form, tomb, 0);
    if (!minta)
        throw std::runtime_error(QStringLiteral("Nincs ilyen vezérlőtömb: %1").arg(tomb).toStdString());
    // Index 0 is the template and cannot be loaded. An index already present is refused, so two
    // widgets never share a member name.
    if (k <= 0 || tag(form, tomb, k))
        throw std::runtime_error(QStringLiteral("A vezérlőtömb eleme már be van töltve: %1(%2)").arg(tomb).arg(k).toStdString());
    // The copy gets the template's parent, so the copied geometry places it in the same container.
    QWidget* szulo = minta->parentWidget();
    QWidget* uj = nullptr;
    // Only input fields and labels can be copied; any other template type throws below.
    if (auto* m = qobject_cast<trusol::uctlTrusol*>(minta)) {
        auto* f = new trusol::uctlTrusol(szulo);
        f->setU_tipus(m->u_tipus());
        f->setU_hossz(m->u_hossz());
        f->setU_bformat(m->u_bformat());
        f->setU_kformat(m->u_kformat());
        f->setTiz(m->tiz());
        f->setAlignmentCode(m->alignmentCode());
        f->setU_aktivhatszin(m->u_aktivhatszin());
        f->setU_inaktivhatszin(m->u_inaktivhatszin());
        f->setHatterSzin(m->HatterSzin());
        f->setSzerkesztheto(m->Szerkesztheto());
        f->setTag(m->Tag());
        f->setText(m->Text());
        kozosBeallitas(m, f);
        // Automatic size last: it measures the copied text and font.
        f->setU_automeret(m->u_automeret());
        uj = f;
    } else if (auto* m = qobject_cast<QLabel*>(minta)) {
        auto* l = new QLabel(m->text(), szulo);
        l->setAlignment(m->alignment());
        l->setWordWrap(m->wordWrap());
        kozosBeallitas(m, l);
        uj = l;
    } else {
        throw std::runtime_error(QStringLiteral("A vezérlőtömb mintája nem másolható: %1").arg(tomb).toStdString());
    }
    uj->setObjectName(tagNev(tomb, k));
    return uj;
}

void kiurit(QWidget* form, const QString& tomb, int k)
{
    if (k <= 0)
        return;
    if (QWidget* w = tag(form, tomb, k)) {
        w->hide();
        // Detached at once, so a following tag or darab no longer finds it, even before
        // deleteLater runs.
        w->setParent(nullptr);
        w->deleteLater();
    }
}

int darab(QWidget* form, const QString& tomb)
{
    if (!form)
        return 0;
    const QString elotag = tomb + QLatin1Char('_');
    int n = 0;
    const auto tagok = form->findChildren<QWidget*>();
    for (const QWidget* w : tagok) {
        const QString nev = w->objectName();
        if (!nev.startsWith(elotag))
            continue;
        bool ok = false;
        const int k = nev.mid(elotag.size()).toInt(&ok);
        // Counts the highest index plus one, gaps included: members 0 and 3 give 4. Names whose
        // rest after "X_" is not a number, such as "X_a", are ignored.
        if (ok && k >= 0 && k + 1 > n)
            n = k + 1;
    }
    return n;
}

} // namespace vezerlotomb
