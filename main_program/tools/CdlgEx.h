#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace tools {

// A failure of a dialog method, with the number the callers test: 0 is
// the operator's cancel (with CancelError on), 5 an invalid argument,
// 9 a value out of range.
class CdlgHiba : public std::runtime_error {
public:
    CdlgHiba(int szam, const QString& leiras);
    int szam() const { return szam_; }
    QString leiras() const { return leiras_; }

private:
    int szam_;
    QString leiras_;
};

// What the open and save dialogs are asked.
struct CdlgFajlKeres {
    bool mentes = false;
    QString cim;
    QString mappa;
    QString fajlNev;
    QString kiterjesztes;
    QStringList szurok;     // "description (patterns)" as Qt shows them
    int szuroIndex = 0;     // 1 for the first; 0 or out of range: the first
    qint32 flags = 0;
};

struct CdlgBetu {
    QString nev;
    int meret = 0;          // points
    double pontosMeret = 0; // the dialog's answer, points
    bool felkover = false;
    bool dolt = false;
    bool athuzott = false;
    bool alahuzott = false;
    quint32 szin = 0;       // 0x00BBGGRR
};

struct CdlgNyomtatoValasz {
    QString nyomtato;
    int peldany = 1;
    int tajolas = 1;   // 1 portrait, 2 landscape
    int duplex = 1;    // 1 simplex, 2 long edge, 3 short edge
};

// The dialogs themselves: Qt's, unless a test puts its own.
class CdlgFelulet {
public:
    virtual ~CdlgFelulet() = default;
    virtual std::optional<QString> fajl(QWidget* tulajdonos, const CdlgFajlKeres& keres) = 0;
    virtual std::optional<quint32> szin(QWidget* tulajdonos, quint32 kezdo, qint32 flags) = 0;
    virtual std::optional<CdlgBetu> betu(QWidget* tulajdonos, const CdlgBetu& kezdo, qint32 flags) = 0;
    virtual std::optional<CdlgNyomtatoValasz> nyomtato(QWidget* tulajdonos, const QString& nyomtato, qint32 flags) = 0;
    virtual void nyomtatoTulajdonsag(QWidget* tulajdonos, const QString& nyomtato) = 0;
    // "" when cancelled.
    virtual QString mappa(QWidget* tulajdonos, const QString& gyoker, const QString& cim, qint32 flags) = 0;
    virtual void sugo(QWidget* tulajdonos, const QString& fajl, qint32 parancs, qint32 kulcs) = 0;
    virtual void nevjegy(QWidget* tulajdonos, const QString& program, const QString& szoveg, const QIcon& ikon) = 0;
};
std::unique_ptr<CdlgFelulet> qtCdlgFelulet();

// The common dialogs behind one object: set the properties, call a
// Show... method (or set Action), read the results from the properties.
// flags carries the options of whichever dialog is shown next; each
// method takes only its own bits.
class CdlgEx {
public:
    explicit CdlgEx(std::unique_ptr<CdlgFelulet> felulet = qtCdlgFelulet());
    ~CdlgEx();

    // 1 open, 2 save, 3 colour, 4 font, 5 print, 6 help, 7 about,
    // 8 folder, 9 format, 10 icon, 12 restart, 13 run, 14 shut-down;
    // any other number does nothing.
    void setAction(int action);

    bool CancelError = false;
    QWidget* hOwner = nullptr;
    qint32 flags = 0;
    QString DialogTitle;
    QString DialogPrompt;
    QString AppName;
    QIcon hIcon;
    bool Bold = false;
    QString FontName;
    qint32 FontSize = 0;
    bool Italic = false;
    bool StrikeThru = false;
    bool Underline = false;
    QString DefaultExt;
    QString FileName;
    QString FileTitle;
    QString Filter;
    qint32 FilterIndex = 0;
    QString InitDir;
    qint32 HelpCommand = 0;
    QString HelpFile;
    qint32 HelpKey = 0;
    quint32 RGBResult = 0;

    // 16 or 32: any other value written is stored as 32; a stored value
    // other than these reads as 32 (and is stored so). Starts at 0.
    qint32 IconSize();
    void setIconSize(qint32 meret);
    qint32 storedIconSize() const { return iconSize_; }

    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowHelp();
    void ShowAbout();
    void ShowFolder();
    void ShowObjectProp(const QString& sObjectName, const QString& sTab);
    // Not on this system: each says so.
    qint32 ShowFormat(qint32 iDrive, qint32 iCapacity, qint32 iFormatType);
    void ShowIcon();
    void ShowRun();
    void ShowRestart();
    void ShowShutDown();
    void ShowFindFiles();

    // The Filter text as the file dialog's list: pairs of description and
    // pattern separated by "|".
    static QStringList szurok(const QString& filter);
    // The bits of flags each dialog takes.
    static qint32 fajlFlags(qint32 flags) { return flags & ~qint32(0xE0); }
    static qint32 szinFlags(qint32 flags) { return flags & 0xF; }
    static qint32 nyomtatoFlags(qint32 flags) { return flags & (0xFFF | 0x40000 | 0x80000 | 0x100000); }
    static qint32 mappaFlags(qint32 flags)
    {
        const qint32 f = flags & 0x7001;
        return f >= 0x1000 ? f : 1;
    }
    static qint32 objektumFajta(qint32 flags) { return (flags & 0xF00) / 256; }

private:
    void fajlDialogus(bool mentes);
    void megszakitva();
    void nemElerheto(const QString& nev);

    std::unique_ptr<CdlgFelulet> felulet_;
    qint32 iconSize_ = 0;
};

} // namespace tools
