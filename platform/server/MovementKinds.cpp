// The movement kinds of the register: which bound fields each one opens
// for editing.

#include "MovementKinds.h"

#include <QSet>

#include <array>

namespace server::movement {

namespace {

// The column is the field name without its first three characters, in lower case:
// "Uc_Fck_Tamogatas" gives "fck_tamogatas". Captions are read as UTF-8 because they hold accented
// letters.
BoundField f(const char* field, const char* caption, Role role, bool number)
{
    const QString name = QString::fromLatin1(field);
    return BoundField{name, name.mid(3).toLower(), QString::fromUtf8(caption), role, number};
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Either name is accepted in any letter case: "BRUTTO" matches through the column and "uc_brutto"
// through the field.
bool sameName(const BoundField& b, const QString& name)
{
    return b.field.compare(name, Qt::CaseInsensitive) == 0 || b.column.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

const QList<BoundField>& boundFields()
{
    // Built on the first call and kept for the program's life, so the pointers boundField hands
    // out stay valid.
    static const QList<BoundField> all{
        f("Uc_Meret", "Méret", Role::Attribute, false),
        f("Uc_Jegyzszam", "Jegyzékszám", Role::Attribute, false),
        f("Uc_Fsz", "Főkönyvi szám", Role::Attribute, false),
        f("Uc_EcsFsz", "Écs. fők.szám", Role::Attribute, false),
        f("Uc_KtgFsz", "Költségszámla", Role::Attribute, false),
        f("Uc_FcKt_elhat", "Átvezet számla", Role::Attribute, false),
        f("Uc_Szervezet", "Szervezet", Role::Attribute, false),
        f("Uc_Munkaszam", "Munkaszám", Role::Attribute, false),
        f("Uc_Raktar", "Raktár", Role::Attribute, false),
        f("Uc_Dzm", "Dolgozó", Role::Attribute, false),
        f("Uc_Egyeb", "Egyéb", Role::Attribute, false),
        f("Uc_Menny", "Mennyiség", Role::Amount, true),
        f("Uc_Brutto", "Bruttó érték", Role::Amount, true),
        f("Uc_Fsz_Esz", "Ellenszámla (bruttó érték)", Role::Contra, false),
        f("Uc_Brutto_egyeb", "Egyéb bruttó", Role::Amount, true),
        f("Uc_Fejltart", "Fejlesztési tartalék", Role::Amount, true),
        f("Uc_Maradvany", "Maradvány", Role::Attribute, true),
        f("Uc_Leirmod", "Leírási mód", Role::Attribute, false),
        f("Uc_Fck_Tamogatas", "Fck támogatás", Role::Amount, true),
        f("Uc_Fckt_arbev", "Fck bev.szla", Role::Attribute, false),
        f("Uc_tamogatasi_arany", "Tám. %", Role::Attribute, true),
        f("Uc_Ecskulcs", "Écs.kulcs (számvitel)", Role::Attribute, true),
        f("Uc_Adokulcs", "Écs.kulcs (adó)", Role::Attribute, true),
        f("Uc_Egyebkulcs", "Écs.kulcs (egyéb)", Role::Attribute, true),
        f("Uc_Ecs", "Halm.Écs (számvitel)", Role::Amount, true),
        f("Uc_Ecsado", "Halm.Écs (adó)", Role::Amount, true),
        f("Uc_Ecsegyeb", "Halm.Écs (egyéb)", Role::Amount, true),
        f("Uc_Ecs_esz", "Ellenszámla (écs.)", Role::Contra, false),
    };
    return all;
}

const BoundField* boundField(const QString& fieldOrColumn)
{
    for (const BoundField& b : boundFields())
        if (sameName(b, fieldOrColumn))
            return &b;
    return nullptr;
}

// Exactly one digit: "10", "" and " 4" are all unknown here. kindOf trims btip before this test.
bool isKnown(const QString& btip)
{
    return btip.size() == 1 && btip.at(0) >= u'0' && btip.at(0) <= u'9';
}

bool createsAsset(const QString& btip)
{
    return btip.size() == 1 && btip.at(0) >= u'0' && btip.at(0) <= u'3';
}

// An unknown text gets the default rule, with known false and nothing enabled.
KindRule rule(const QString& btip)
{
    KindRule r;
    if (!isKnown(btip))
        return r;
    r.known = true;
    switch (btip.at(0).unicode()) {
    case u'0':
    case u'1':
    case u'2':
    case u'3':
        r.allEnabled = true;
        break;
    case u'4':
        r.enabled = names({"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Fck_Tamogatas", "Uc_tamogatasi_arany",
                           "Uc_Fckt_arbev", "Uc_Fejltart", "Uc_Fsz_Esz"});
        break;
    case u'5':
    case u'8':
        r.enabled = names({"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Fck_Tamogatas", "Uc_Ecs", "Uc_Ecsado",
                           "Uc_Ecsegyeb", "Uc_Fsz_Esz", "Uc_Ecs_esz"});
        break;
    case u'6':
        r.enabled = names({"Uc_Fsz_Esz", "Uc_Ecs_esz"});
        break;
    case u'7':
        r.allEnabled = true;
        // Kind 7 opens every field except these ten, so of the amounts only its attributes, rates
        // and residual value stay open.
        r.disabled = names({"Uc_Menny", "Uc_Brutto", "Uc_Brutto_egyeb", "Uc_Fck_Tamogatas", "Uc_Fejltart", "Uc_Ecs",
                            "Uc_Ecsado", "Uc_Ecsegyeb", "Uc_Fsz_Esz", "Uc_Ecs_esz"});
        break;
    case u'9':
        r.enabled = names({"Uc_Ecs", "Uc_Ecsado", "Uc_Ecsegyeb", "Uc_Ecs_esz"});
        break;
    }
    return r;
}

namespace {

// Disabled wins over both allEnabled and enabled, and an unknown kind opens nothing.
bool opensByRule(const KindRule& r, const BoundField& b)
{
    if (!r.known || r.disabled.contains(b.field, Qt::CaseInsensitive))
        return false;
    return r.allEnabled || r.enabled.contains(b.field, Qt::CaseInsensitive);
}

// What each kind opens, worked out once from its rule: the fields and
// columns in the bound fields' order, and both names in lower case.
struct Opened {
    QStringList fields, columns;
    QSet<QString> lower;
};

const Opened& opened(QChar kind)
{
    // The ten kinds' results are worked out once, on the first call; a C++ function-local static
    // is initialised only once, even across threads.
    static const std::array<Opened, 10> all = [] {
        std::array<Opened, 10> out;
        for (int k = 0; k < 10; ++k) {
            const KindRule r = rule(QString(QChar(u'0' + k)));
            for (const BoundField& b : boundFields())
                if (opensByRule(r, b)) {
                    out[k].fields << b.field;
                    out[k].columns << b.column;
                    // Both names go into one set, so opens accepts either one: kind 6 with
                    // "ECS_ESZ" finds "ecs_esz".
                    out[k].lower << b.field.toLower() << b.column.toLower();
                }
        }
        return out;
    }();
    // The index is the digit's value. Every caller tests isKnown first, so kind is always '0' to
    // '9'.
    return all[kind.unicode() - u'0'];
}

} // namespace

bool opens(const QString& btip, const QString& fieldOrColumn)
{
    return isKnown(btip) && opened(btip.at(0)).lower.contains(fieldOrColumn.toLower());
}

QStringList openedFields(const QString& btip)
{
    return isKnown(btip) ? opened(btip.at(0)).fields : QStringList();
}

QStringList openedColumns(const QString& btip)
{
    return isKnown(btip) ? opened(btip.at(0)).columns : QStringList();
}

// btip is trimmed, so " 4 " counts as kind 4. A NULL flag converts to 0 and reads as false.
Kind kindOf(const QVariant& btip, const QVariant& elojel, const QVariant& kivezetes, const QVariant& megszuntetes)
{
    Kind k;
    k.btip = btip.toString().trimmed();
    k.elojel = elojel.isNull() ? 0 : elojel.toInt();
    k.kivezetes = kivezetes.toInt() != 0;
    k.megszuntetes = megszuntetes.toInt() != 0;
    return k;
}

bool movesStock(const QString& btip)
{
    // An exact comparison: the text must already be trimmed, as kindOf gives it.
    return btip == QLatin1String("2") || btip == QLatin1String("8");
}

// Kinds 0-3 never take the asset down. The withdraw or terminate flag, or kind 8, always does.
// Otherwise the sign must be negative and the kind must open brutto, which is true only of 4, 5
// and 8: kind 4 with -1 gives true, with +1 false, and kind 9 with -1 false.
bool takesDown(const Kind& k)
{
    if (!isKnown(k.btip) || createsAsset(k.btip))
        return false;
    if (k.kivezetes || k.megszuntetes || k.btip == QLatin1String("8"))
        return true;
    // Asked for every item a run reads: worked out once a kind.
    static const std::array<bool, 10> opensGross = [] {
        std::array<bool, 10> out{};
        for (int i = 0; i < 10; ++i)
            out[i] = opens(QString(QChar(u'0' + i)), QStringLiteral("brutto"));
        return out;
    }();
    return k.elojel < 0 && opensGross[k.btip.at(0).unicode() - u'0'];
}

BookedFirst bookedFirst(const Kind& k)
{
    // takesDown is tested first, so a kind 9 with a plus sign and the withdraw flag books up to
    // its own day.
    if (takesDown(k))
        return BookedFirst::UpToTheDay;
    if (k.btip == QLatin1String("9") && k.elojel > 0)
        return BookedFirst::UpToTheDayBefore;
    return BookedFirst::Nothing;
}

QDate bookedFirstUpTo(const Kind& k, const QDate& day)
{
    switch (bookedFirst(k)) {
    case BookedFirst::Nothing: break;
    case BookedFirst::UpToTheDay: return day;
    case BookedFirst::UpToTheDayBefore: return day.addDays(-1);
    }
    // Reached only for Nothing: the invalid date tells the caller that nothing is booked first.
    return QDate();
}

bool amountsTyped(const Kind& k)
{
    // Any kind that creates, moves stock or takes down is excluded before the amount fields are
    // looked at.
    if (!isKnown(k.btip) || createsAsset(k.btip) || movesStock(k.btip) || takesDown(k))
        return false;
    // A kind 9 with a plus sign opens ecs and gives true. Kind 6 opens only contra fields, and
    // kind 7 disables every amount, so both give false.
    for (const BoundField& b : boundFields())
        if (b.role == Role::Amount && opens(k.btip, b.column))
            return true;
    return false;
}

bool lowersFromNextDay(const Kind& k, Side side)
{
    // On the stock side only kind 2 lowers from the next day; the stock side of kind 8 is in force
    // on its own day.
    if (side == Side::Stock)
        return k.btip == QLatin1String("2");
    return takesDown(k);
}

bool changesRates(const Kind& k, Side side)
{
    if (side == Side::Stock || lowersFromNextDay(k, side))
        return false;
    // Must come before the table look-up, which reads the first character as a digit.
    if (!isKnown(k.btip))
        return true;
    // Asked for every item a run reads: worked out once a kind.
    static const std::array<bool, 10> opensRates = [] {
        std::array<bool, 10> out{};
        for (int i = 0; i < 10; ++i)
            for (const char* column : {"maradvany", "ecskulcs", "adokulcs", "egyebkulcs"})
                out[i] = out[i] || opens(QString(QChar(u'0' + i)), QLatin1String(column));
        return out;
    }();
    return opensRates[k.btip.at(0).unicode() - u'0'];
}

} // namespace server::movement
