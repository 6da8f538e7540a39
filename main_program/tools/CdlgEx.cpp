/*
 * Puts the common dialogs behind a property-style object. Each Show method packs the relevant
 * public fields into a request and masks flags to that dialog's bits. It then asks the CdlgFelulet
 * held in felulet_ (QtFelulet, built on Qt's dialogs, unless another is passed in) and writes the
 * answer back into the fields. An empty answer is a cancel: megszakitva throws CdlgHiba 0 when
 * CancelError is set and otherwise leaves the fields unchanged. Dialogs with no counterpart only
 * show a notice through nemElerheto.
 */
#include "CdlgEx.h"

#include "modprinter.h"

#include "main_program/ProcessState.h"
#include "basBrowse.h"
#include "platform/ui/Messages.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <cmath>

namespace tools {

namespace {

QColor colorOf(quint32 bgr)
{
    // Unpacks 0x00BBGGRR: 0x0000FF is pure red and 0xFF0000 pure blue; bgrOf packs the other way.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 bgrOf(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

class QtFelulet : public CdlgFelulet {
public:
    std::optional<QString> fajl(QWidget* tulajdonos, const CdlgFajlKeres& k) override
    {
        QFileDialog d(tulajdonos, k.cim, k.mappa);
        d.setAcceptMode(k.mentes ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving always accepts any name; opening requires an existing file only when bit 0x1000
        // is set.
        d.setFileMode(k.mentes || !(k.flags & 0x1000) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (k.mentes && !(k.flags & 0x2))
            d.setOption(QFileDialog::DontConfirmOverwrite);
        if (!k.kiterjesztes.isEmpty())
            d.setDefaultSuffix(k.kiterjesztes);
        if (!k.szurok.isEmpty()) {
            d.setNameFilters(k.szurok);
            // szuroIndex counts from 1, so 2 selects the second filter, while 0 or an index past
            // the end falls back to the first.
            d.selectNameFilter(k.szurok.value(k.szuroIndex - 1, k.szurok.first()));
        }
        if (!k.fajlNev.isEmpty())
            d.selectFile(k.fajlNev);
        // An accept with no selected file counts as a cancel.
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(d.selectedFiles().first());
    }

    std::optional<quint32> szin(QWidget* tulajdonos, quint32 kezdo, qint32 flags) override
    {
        // Bit 0x1 makes the dialog start from the current colour; without it the dialog starts
        // from white. An invalid colour is Qt's answer to a cancel.
        const QColor c = QColorDialog::getColor((flags & 0x1) ? colorOf(kezdo) : QColor(Qt::white), tulajdonos);
        if (!c.isValid())
            return std::nullopt;
        return bgrOf(c);
    }

    std::optional<CdlgBetu> betu(QWidget* tulajdonos, const CdlgBetu& k, qint32) override
    {
        QFont f(k.nev);
        // A size of 0 or less keeps the font's default size.
        if (k.meret > 0)
            f.setPointSize(k.meret);
        f.setBold(k.felkover);
        f.setItalic(k.dolt);
        f.setStrikeOut(k.athuzott);
        f.setUnderline(k.alahuzott);
        bool ok = false;
        const QFont v = QFontDialog::getFont(&ok, f, tulajdonos);
        if (!ok)
            return std::nullopt;
        // Starting from a copy keeps szin and meret as they came in, since Qt's font dialog picks
        // no colour.
        CdlgBetu out = k;
        out.nev = v.family();
        out.pontosMeret = v.pointSizeF();
        out.felkover = v.bold();
        out.dolt = v.italic();
        out.athuzott = v.strikeOut();
        out.alahuzott = v.underline();
        return out;
    }

    std::optional<CdlgNyomtatoValasz> nyomtato(QWidget* tulajdonos, const QString& nyomtato, qint32 flags) override
    {
        QPrinter p;
        p.setPrinterName(nyomtato);
        QPrintDialog d(&p, tulajdonos);
        // PD_NOSELECTION 4, PD_NOPAGENUMS 8: what the operator may choose.
        d.setOption(QAbstractPrintDialog::PrintSelection, !(flags & 0x4));
        d.setOption(QAbstractPrintDialog::PrintPageRange, !(flags & 0x8));
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        CdlgNyomtatoValasz v;
        v.nyomtato = p.printerName();
        v.peldany = p.copyCount();
        v.tajolas = p.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        // Mapped to the numbers of CdlgNyomtatoValasz: long edge 2, short edge 3, anything else 1.
        v.duplex = p.duplex() == QPrinter::DuplexLongSide ? 2 : p.duplex() == QPrinter::DuplexShortSide ? 3 : 1;
        return v;
    }

    void nyomtatoTulajdonsag(QWidget* tulajdonos, const QString& nyomtato) override
    {
        QPrinter p;
        p.setPrinterName(nyomtato);
        QPrintDialog d(&p, tulajdonos);
        // Only shows the dialog; what the operator sets there is not read back.
        d.exec();
    }

    QString mappa(QWidget* tulajdonos, const QString& gyoker, const QString& cim, qint32) override
    {
        return BrowseForFolder(tulajdonos, cim, QVariant(), gyoker);
    }

    void sugo(QWidget*, const QString& fajl, qint32, qint32) override
    {
        // A help file that does not exist is ignored silently, and the command and key are not
        // used.
        if (QFileInfo(fajl).isFile())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fajl).absoluteFilePath()));
    }

    void nevjegy(QWidget* tulajdonos, const QString& program, const QString& szoveg, const QIcon& ikon) override
    {
        QString nev = program;
        // ShowAbout passes a single NUL for an empty AppName; removing it leaves an empty title
        // and text.
        nev.remove(QChar(0));
        QMessageBox box(tulajdonos);
        box.setWindowTitle(nev);
        box.setText(nev);
        box.setInformativeText(szoveg);
        if (!ikon.isNull())
            box.setIconPixmap(ikon.pixmap(32, 32));
        box.exec();
    }
};

} // namespace

// what() carries the same description that leiras() returns.
CdlgHiba::CdlgHiba(int szam, const QString& leiras) : std::runtime_error(leiras.toStdString()), szam_(szam), leiras_(leiras)
{
}

std::unique_ptr<CdlgFelulet> qtCdlgFelulet()
{
    return std::make_unique<QtFelulet>();
}

CdlgEx::CdlgEx(std::unique_ptr<CdlgFelulet> felulet) : felulet_(std::move(felulet)) {}

CdlgEx::~CdlgEx() = default;

void CdlgEx::setAction(int action)
{
    switch (action) {
    case 1: ShowOpen(); break;
    case 2: ShowSave(); break;
    case 3: ShowColor(); break;
    case 4: ShowFont(); break;
    case 5: ShowPrinter(); break;
    case 6: ShowHelp(); break;
    case 7: ShowAbout(); break;
    case 8: ShowFolder(); break;
    // The result of ShowFormat is dropped here.
    case 9: ShowFormat(0, 0, 0); break;
    case 10: ShowIcon(); break;
    case 12: ShowRestart(); break;
    case 13: ShowRun(); break;
    case 14: ShowShutDown(); break;
    default: break;
    }
}

qint32 CdlgEx::IconSize()
{
    if (iconSize_ != 16 && iconSize_ != 32)
        iconSize_ = 32;
    return iconSize_;
}

void CdlgEx::setIconSize(qint32 meret)
{
    iconSize_ = meret == 16 || meret == 32 ? meret : 32;
}

QStringList CdlgEx::szurok(const QString& filter)
{
    QStringList out;
    const QStringList reszek = filter.split(QLatin1Char('|'));
    // Parts run description, then pattern, and an odd last part without a pattern is dropped.
    // Example: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
    for (qsizetype i = 0; i + 1 < reszek.size(); i += 2) {
        QString minta = reszek[i + 1];
        minta.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(reszek[i], minta.simplified());
    }
    return out;
}

void CdlgEx::megszakitva()
{
    if (CancelError)
        throw CdlgHiba(0, QString());
}

void CdlgEx::nemElerheto(const QString& nev)
{
    ui::info(QStringLiteral("A(z) %1 párbeszédablak ezen a rendszeren nem érhető el.").arg(nev), QStringLiteral("CdlgEx"),
             hOwner);
}

void CdlgEx::fajlDialogus(bool mentes)
{
    // The length is checked before any dialog opens, so a name that is too long throws even when
    // CancelError is off.
    if (FileName.size() > 255)
        throw CdlgHiba(5, QStringLiteral("Érvénytelen eljáráshívás vagy argumentum: a fájlnév 255 karakternél hosszabb."));
    CdlgFajlKeres k;
    k.mentes = mentes;
    k.cim = DialogTitle;
    // An empty InitDir starts the dialog in the program's folder.
    k.mappa = InitDir.isEmpty() ? Vidrol::programMappa() : InitDir;
    k.fajlNev = FileName;
    k.kiterjesztes = DefaultExt;
    k.szurok = szurok(Filter);
    k.szuroIndex = FilterIndex;
    k.flags = fajlFlags(flags);
    const std::optional<QString> v = felulet_->fajl(hOwner, k);
    if (!v) {
        megszakitva();
        return;
    }
    FileName = *v;
    // FileTitle is the name part alone: "/home/u/a.txt" gives "a.txt".
    FileTitle = QFileInfo(*v).fileName();
}

void CdlgEx::ShowOpen()
{
    fajlDialogus(false);
}

void CdlgEx::ShowSave()
{
    fajlDialogus(true);
}

void CdlgEx::ShowColor()
{
    const std::optional<quint32> v = felulet_->szin(hOwner, RGBResult, szinFlags(flags));
    if (!v) {
        megszakitva();
        return;
    }
    RGBResult = *v;
}

void CdlgEx::ShowFont()
{
    // The limit counts Latin-1 bytes; a character outside Latin-1 counts as one byte.
    if (FontName.toLatin1().size() > 31)
        throw CdlgHiba(9, QStringLiteral("Az index a tartományon kívül esik: a betűtípus neve 31 karakternél hosszabb."));
    CdlgBetu k;
    k.nev = FontName;
    k.meret = FontSize;
    k.felkover = Bold;
    k.dolt = Italic;
    k.athuzott = StrikeThru;
    k.alahuzott = Underline;
    k.szin = RGBResult;
    // Always 0x141, whatever flags holds: CF_SCREENFONTS 1, CF_INITTOLOGFONTSTRUCT
    // 0x40 (the dialog starts from the font above), CF_EFFECTS 0x100 (strike-out,
    // underline, colour).
    const std::optional<CdlgBetu> v = felulet_->betu(hOwner, k, 0x141);
    if (!v) {
        megszakitva();
        return;
    }
    Italic = v->dolt;
    Underline = v->alahuzott;
    StrikeThru = v->athuzott;
    // The size is truncated, not rounded: 10.5 points gives 10.
    FontSize = qint32(std::trunc(v->pontosMeret));
    RGBResult = v->szin;
    Bold = v->felkover;
    // An empty family from the dialog keeps the previous FontName.
    if (!v->nev.isEmpty())
        FontName = v->nev;
}

void CdlgEx::ShowPrinter()
{
    const QString nyomtato = programNyomtato();
    // Without a program printer only a warning shows: no dialog opens and no CdlgHiba is thrown,
    // whatever CancelError holds.
    if (nyomtato.isEmpty()) {
        ui::Message m;
        m.title = QStringLiteral("Printer Error");
        m.text = QStringLiteral("Nincs telepített nyomtató.");
        m.icon = QMessageBox::Warning;
        ui::show(m, hOwner);
        return;
    }
    const std::optional<CdlgNyomtatoValasz> v = felulet_->nyomtato(hOwner, nyomtato, nyomtatoFlags(flags));
    if (!v) {
        megszakitva();
        return;
    }
    // The program's printer is a name here: the copies, duplex and
    // orientation chosen belong to the print job, not to it.
    const QString valasztott = v->nyomtato.toUpper();
    // The comparison ignores case. The program printer changes only to a system printer whose name
    // matches the choice. It stays as it was when the operator kept it or picked a name that no
    // system printer has.
    if (nyomtato != valasztott)
        for (const QString& n : rendszerNyomtatok())
            if (n.toUpper() == valasztott)
                setProgramNyomtato(n);
}

void CdlgEx::ShowHelp()
{
    felulet_->sugo(hOwner, HelpFile, HelpCommand, HelpKey);
}

void CdlgEx::ShowAbout()
{
    if (AppName.isEmpty())
        AppName = QString(QChar(0));
    felulet_->nevjegy(hOwner, AppName, DialogPrompt, hIcon);
}

void CdlgEx::ShowFolder()
{
    const QString v = felulet_->mappa(hOwner, InitDir, DialogPrompt, mappaFlags(flags));
    // An empty answer is the folder dialog's cancel: InitDir stays as it was and CancelError is
    // not consulted.
    if (!v.isEmpty())
        InitDir = v;
}

void CdlgEx::ShowObjectProp(const QString& sObjectName, const QString&)
{
    // objektumFajta takes bits 0xF00 divided by 256, so flags 0x100 gives 1, which shows the
    // printer dialog for sObjectName; sTab is unused.
    if (objektumFajta(flags) == 1) {
        felulet_->nyomtatoTulajdonsag(hOwner, sObjectName);
        return;
    }
    nemElerheto(QStringLiteral("ShowObjectProp"));
}

qint32 CdlgEx::ShowFormat(qint32, qint32, qint32)
{
    nemElerheto(QStringLiteral("ShowFormat"));
    return 0;
}

void CdlgEx::ShowIcon()
{
    nemElerheto(QStringLiteral("ShowIcon"));
}

void CdlgEx::ShowRun()
{
    nemElerheto(QStringLiteral("ShowRun"));
}

void CdlgEx::ShowRestart()
{
    nemElerheto(QStringLiteral("ShowRestart"));
}

void CdlgEx::ShowShutDown()
{
    nemElerheto(QStringLiteral("ShowShutDown"));
}

void CdlgEx::ShowFindFiles()
{
    nemElerheto(QStringLiteral("ShowFindFiles"));
}

} // namespace tools
