// The stored procedures' catalog: registered by name, each run in one
// transaction with its arguments checked against its declaration.

#include "Procedures.h"

#include "../ado/Dates.h"
#include "../ado/Dialect.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <cmath>

namespace server {

namespace {

// Filled at load time by the procedures' own registrations.
struct Entry {
    ProcedureDef def;
    QHash<QString, int> declared;   // a parameter's name in lower case: its place
};

struct Registry {
    QHash<QString, Entry> byName;   // key: name in lower case
};

// A function-local static, built on its first call, so registrations made while other statics are
// still being initialised at load time always find the registry ready.
Registry& registry()
{
    static Registry r;
    return r;
}

// Trims the name and drops one leading "@" or ":", so " @Ev", ":ev" and "ev" all look up the same
// place; only one marker goes, so "@@ev" stays "@ev".
QString bare(const QString& name)
{
    QString n = name.trimmed();
    if (n.startsWith(u'@') || n.startsWith(u':'))
        n.remove(0, 1);
    return n;
}

class Catalog final : public ado::ProcedureCatalog {
public:
    // Looked up in lower case, the same key registerProcedure stores under.
    bool has(const QString& name) const override { return registry().byName.contains(name.toLower()); }

    QList<ado::Recordset> run(ado::Connection& cn, const QString& name, const ado::Params& args) override
    {
        const auto it = registry().byName.constFind(name.toLower());
        if (it == registry().byName.constEnd())
            throw ado::Error(QStringLiteral("Nincs ilyen tárolt eljárás: %1").arg(name), QStringLiteral("server"),
                             2812);
        // Copies: the body may register procedures.
        const ProcedureDef def = it->def;
        const QHash<QString, int> declared = it->declared;

        // Positional arguments take the declared names in order; named ones
        // must be declared.
        QStringList names;
        QVariantList values;
        names.reserve(args.size());
        values.reserve(args.size());
        // Marks the declared places that already have a value, so a place filled twice is refused:
        // with params (ev, datum), the call (5, @ev=6) puts 5 at place 0, then finds place 0 given
        // for @ev.
        QList<bool> given(def.params.size(), false);
        // Counts only positional arguments: in (@datum=x, 5) the 5 still goes to place 0, not
        // after the named one.
        int position = 0;
        for (const ado::Param& p : args) {
            int at = -1;
            if (p.name.isEmpty()) {
                if (position >= def.params.size())
                    throw ado::Error(QStringLiteral("A(z) %1 eljárás legfeljebb %2 paramétert vár, többet kapott.")
                                         .arg(def.name)
                                         .arg(def.params.size()),
                                     def.name, 8144);
                at = position++;
            } else {
                const QString wanted = bare(p.name);
                at = declared.value(wanted.toLower(), -1);
                if (at < 0)
                    throw ado::Error(QStringLiteral("A(z) %1 eljárásnak nincs @%2 nevű paramétere.").arg(def.name, wanted),
                                     def.name, 8145);
            }
            // The declared spelling, not the caller's, becomes the context's key, so the body
            // reads an argument by its declared name however the call spelled it.
            const QString& argName = def.params.at(at);
            if (given.at(at))
                throw ado::Error(QStringLiteral("A(z) %1 eljárás @%2 paramétere többször szerepel a hívásban.")
                                     .arg(def.name, argName),
                                 def.name, 8143);
            given[at] = true;
            names.append(argName);
            values.append(p.value);
        }

        // Built before the transaction opens; a declared parameter the call left out is simply
        // absent, and arg() then gives null.
        ProcContext ctx(cn, def.name, names, values);
        ado::Transaction tx(cn, def.access == ProcAccess::ReadsOnly ? ado::TransactionMode::ReadOnly
                                                                    : ado::TransactionMode::Write);
        QList<ado::Recordset> result;
        // An ado::Error passes through unchanged; money::Error and any other std::exception become
        // an ado::Error whose source is the procedure.
        try {
            result = def.body(ctx);
        } catch (const ado::Error&) {
            throw;   // the transaction rolls back
        } catch (const money::Error& e) {
            throw ado::Error(e.description(), def.name);
        } catch (const std::exception& e) {
            throw ado::Error(QStringLiteral("Hiba a(z) %1 eljárás futása közben: %2")
                                 .arg(def.name, QString::fromUtf8(e.what())),
                             def.name);
        }
        // Reached only when the body returned normally; a throw leaves the transaction
        // uncommitted.
        tx.commit();
        return result;
    }
};

// One shared instance for the whole process; catalog() hands out this same pointer to every
// connection.
std::shared_ptr<Catalog>& theCatalog()
{
    static std::shared_ptr<Catalog> c = std::make_shared<Catalog>();
    return c;
}

} // namespace

// Names and values are paired by index; values.value(i) gives a null QVariant where values is
// shorter than names.
ProcContext::ProcContext(ado::Connection& c, const QString& procedure, QStringList names, QVariantList values)
    : cn(c), procedure_(procedure)
{
    args_.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        args_.insert(names.at(i).toLower(), values.value(i));
}

bool ProcContext::has(const QString& name) const
{
    return args_.contains(bare(name).toLower());
}

QVariant ProcContext::arg(const QString& name) const
{
    return args_.value(bare(name).toLower());
}

QString ProcContext::text(const QString& name) const
{
    const QVariant v = arg(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 ProcContext::integer(const QString& name) const
{
    const QVariant v = arg(name);
    // A missing argument or blank text counts as 0, not as an error.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return 0;
    // Whole numbers go into integer columns: 32 bits.
    constexpr qint64 kMin = std::numeric_limits<qint32>::min();
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    const auto outOfRange = [&]() {
        fail(QStringLiteral("A(z) @%1 paraméter értéke kívül esik a megengedett tartományon (%2 és %3 között lehet): %4")
                 .arg(bare(name))
                 .arg(kMin)
                 .arg(kMax)
                 .arg(v.toString()));
    };
    const auto notWhole = [&]() {
        fail(QStringLiteral("A(z) @%1 paraméter értéke nem egész szám: %2").arg(bare(name), v.toString()));
    };
    qint64 n = 0;
    bool ok = false;
    if (money::Money::isMoney(v)) {
        // The filler is taken as hundredths: 1250 gives 12, while 1255 is refused as not whole.
        const qint64 f = v.value<money::Money>().filler();
        if (f % 100 != 0)
            notWhole();
        n = f / 100;
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Short
               || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
        n = v.toLongLong();
    } else if (v.typeId() == QMetaType::ULongLong) {
        // Checked before the conversion, so a value beyond qint64 cannot wrap to a negative that
        // would pass the range test.
        if (v.toULongLong() > quint64(kMax))
            outOfRange();
        n = qint64(v.toULongLong());
    } else {
        if (v.typeId() == QMetaType::QString)
            n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            // 1e30, 12.0: a double, checked before it is turned into an integer.
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d) || d != std::floor(d)) {
                if (ok && std::isinf(d))
                    outOfRange();
                notWhole();
            }
            // Checked while still a double, because converting a double outside qint64's range to
            // an integer is undefined.
            if (d < double(kMin) || d > double(kMax))
                outOfRange();
            n = qint64(d);
        }
    }
    // Catches the integer and text cases too: "3000000000" parses as a qint64 but is refused here.
    if (n < kMin || n > kMax)
        outOfRange();
    return n;
}

money::Money ProcContext::money(const QString& name) const
{
    const QVariant v = arg(name);
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return money::Money();
    const auto tooLarge = [&]() {
        fail(money::tooLargeText(QStringLiteral("A(z) @%1 paraméter értéke").arg(bare(name)), v.toString()));
    };
    money::Money m;
    try {
        m = money::Money::fromVariant(v);
    } catch (const money::Error& e) {
        // A value out of Money's range gets the same too-large text as one that converts but
        // cannot be stored; any other conversion failure keeps Money's own description.
        if (e.outOfRange())
            tooLarge();
        fail(QStringLiteral("A(z) @%1 paraméter: %2").arg(bare(name), e.description()));
    }
    if (!m.isStorable())
        tooLarge();
    // A number literal with more than two decimals is refused, not rounded.
    if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) && double(m.filler()) / 100.0 != v.toDouble())
        fail(QStringLiteral("A(z) @%1 paraméter értéke nem összeg (legfeljebb két tizedesjegy lehet): %2")
                 .arg(bare(name), v.toString()));
    return m;
}

double ProcContext::number(const QString& name) const
{
    const QVariant v = arg(name);
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok && v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.remove(u' ');
        if (!s.contains(u'.'))
            s.replace(u',', u'.');
        d = s.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        fail(QStringLiteral("A(z) @%1 paraméter értéke nem szám: %2").arg(bare(name), v.toString()));
    return d;
}

QDate ProcContext::date(const QString& name) const
{
    const QVariant v = arg(name);
    if (v.isNull())
        return QDate();
    // ado::dateOf is tried first; blank text that it cannot read gives a null date, like a missing
    // argument.
    if (const QDate d = ado::dateOf(v); d.isValid())
        return d;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return QDate();
    fail(QStringLiteral("A(z) @%1 paraméter értéke nem dátum: %2").arg(bare(name), s));
}

ado::Recordset ProcContext::query(const QString& sql, const ado::Params& params)
{
    return cn.execute(sql, params);
}

ado::Recordset ProcContext::queryForUpdate(const QString& sql, const ado::Params& params)
{
    // The lock clause is appended to the statement's very end, so sql must be a select that can
    // take that clause there.
    return cn.execute(sql + cn.dialect().forUpdate(), params);
}

ado::Recordset ProcContext::queryForShare(const QString& sql, const ado::Params& params)
{
    return cn.execute(sql + cn.dialect().forShare(), params);
}

int ProcContext::exec(const QString& sql, const ado::Params& params)
{
    int affected = -1;
    cn.execute(sql, params, &affected);
    return affected;
}

ado::Recordset ProcContext::prepared(const QString& sql, const ado::Params& params, int* affected)
{
    return cn.executePrepared(sql, params, affected);
}

void ProcContext::fail(const QString& description) const
{
    // Every refusal made through fail carries the procedure's name as its source and the same
    // native error.
    throw ado::Error(description, procedure_, 50000);
}

void registerProcedure(ProcedureDef def)
{
    const QString key = def.name.toLower();
    // The declared map keeps the first place of a name repeated in params, letter case ignored.
    Entry e{std::move(def), {}};
    for (int i = 0; i < e.def.params.size(); ++i)
        if (!e.declared.contains(e.def.params.at(i).toLower()))
            e.declared.insert(e.def.params.at(i).toLower(), i);
    // insert replaces any procedure registered earlier under the same lower-case name.
    registry().byName.insert(key, std::move(e));
}

std::shared_ptr<ado::ProcedureCatalog> catalog()
{
    return theCatalog();
}

void install(ado::Connection* cn)
{
    // New connections and cn, when given, receive the same shared catalog instance.
    ado::Connection::setDefaultProcedureCatalog(catalog());
    if (cn)
        cn->setProcedureCatalog(catalog());
}

} // namespace server
