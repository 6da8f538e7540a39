#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The shared routines of the maker's programs: registry values of the
// current user, cutting a text at NUL, list items, the machine's IP address
// and the grid drill-down. Callers hold an instance; tests put their own
// in place through setFactory. The members can also be called by name.
namespace gelvora {

// The registry hive the routines read and write.
constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);

class RutinokInterface : public QObject {
    Q_OBJECT
public:
    explicit RutinokInterface(QObject* parent = nullptr) : QObject(parent) {}

    // The text under hive\key\section for the value name; the default when
    // it is missing (or the hive is not the current user's).
    Q_INVOKABLE virtual QString RegOlvas(const QString& kulcs, const QString& szekcio, const QString& nev,
                                         const QString& alapertek, qint32 hive = HKEY_CURRENT_USER) = 0;
    // Writes the value; 0 when it was written, 1 when the store refused it.
    Q_INVOKABLE virtual qint16 RegIr(const QString& kulcs, const QString& szekcio, const QString& nev,
                                     const QString& ertek) = 0;
    // The text up to its first NUL character.
    Q_INVOKABLE virtual QString NullLevagas(const QString& szoveg) = 0;
    // Number of items of a list separated by elvalaszto; with zaroElvalaszto
    // a separator at the end closes the last item and starts no empty one.
    Q_INVOKABLE virtual int TokenSzam(const QString& szoveg, const QString& elvalaszto, bool zaroElvalaszto) = 0;
    // The sorszam-th item (from 1); "" when there is none.
    Q_INVOKABLE virtual QString Token(const QString& szoveg, const QString& elvalaszto, int sorszam) = 0;
    // The machine's IP address as text (no network traffic).
    Q_INVOKABLE virtual QString IPCim() = 0;
    // Drill-down from a grid cell of a host form. The connection that comes
    // back in kapcsolat replaces the caller's own.
    Q_INVOKABLE virtual void KibontFormGrid2(QObject*& form, QObject* grid, QObject*& kapcsolat, qint32& kezeloid) = 0;
};

class Rutinok : public RutinokInterface {
    Q_OBJECT
public:
    explicit Rutinok(QObject* parent = nullptr);

    QString RegOlvas(const QString& kulcs, const QString& szekcio, const QString& nev, const QString& alapertek,
                     qint32 hive = HKEY_CURRENT_USER) override;
    qint16 RegIr(const QString& kulcs, const QString& szekcio, const QString& nev, const QString& ertek) override;
    QString NullLevagas(const QString& szoveg) override;
    int TokenSzam(const QString& szoveg, const QString& elvalaszto, bool zaroElvalaszto) override;
    QString Token(const QString& szoveg, const QString& elvalaszto, int sorszam) override;
    QString IPCim() override;
    void KibontFormGrid2(QObject*& form, QObject* grid, QObject*& kapcsolat, qint32& kezeloid) override;
};

// A new instance, as the component's name "Gelvora.Rutinok" gives it.
std::unique_ptr<RutinokInterface> create();
using Factory = std::function<std::unique_ptr<RutinokInterface>()>;
// Tests put a stand-in in place; an empty factory restores the real one.
void setFactory(Factory factory);

} // namespace gelvora
