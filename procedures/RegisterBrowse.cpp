// The browse lists of the register: current rows only, the column the
// caller returns first.

#include "Register.h"

#include "platform/server/MovementCodeRow.h"
#include "platform/server/Procedures.h"

#include <QRegularExpression>

namespace server::reg {

namespace {

// Builds column headings from UTF-8 literals, since several of the Hungarian headings have
// accented letters.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromUtf8(n);
    return out;
}

// Each browse runs its select and hands the rows back under display headings, in the order of the
// select's columns.
ado::Recordset list(ProcContext& ctx, const QString& sql, const QStringList& columns, const ado::Params& params = {})
{
    return renamed(ctx.query(sql, params), columns);
}

// Movement types without "99", which only the depreciation run posts.
QList<ado::Recordset> tallozMozgnem(ProcContext& ctx)
{
    // Only the current rows of the movement codes are listed.
    return {list(ctx,
                 QStringLiteral("select mn, mnev, btip, bto_elojel from %1 k where mn<>'99' order by mn")
                     .arg(movement::codeRowsTable(movement::CodeRow::Current)),
                 names({"Mozg_nem", "Megnevezés", "Fajta", "Előjel"}))};
}

// The where clause the register hands over: live assets, optionally of one
// warehouse. Only these two are understood; the warehouse code is taken
// out of its literal and bound. Anything else is refused and nothing of it
// reaches a statement.
struct DalvozFeltetel {
    // True only when the whole clause matched one of the two accepted forms.
    bool ok = false;
    // Set when the warehouse condition was present, even with an empty code.
    bool byWarehouse = false;
    // The warehouse code with doubled quotes undone, ready to bind.
    QString raktar;
};

// The pattern is anchored at both ends and ignores letter case, so extra text anywhere makes the
// match fail. Inside the quoted code a doubled quote stands for one quote: "f.raktar='A''B'" gives
// raktar A'B.
DalvozFeltetel parseDalvoz(const QString& clause)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*where\\s+t_vidrol\\.ervdatig\\s+is\\s+null\\s+and\\s+t_vidrol\\.megszun\\s+is\\s+null"
                       "(?:\\s+and\\s+f\\.raktar\\s*=\\s*'((?:[^']|'')*)')?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    DalvozFeltetel f;
    const QRegularExpressionMatch m = re.match(clause);
    if (!m.hasMatch())
        return f;
    f.ok = true;
    // capturedStart is -1 only when the optional group took no part. So "f.raktar=''" still
    // filters, by an empty code.
    f.byWarehouse = m.capturedStart(1) >= 0;
    f.raktar = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return f;
}

QList<ado::Recordset> tallozDalvoz(ProcContext& ctx)
{
    const QString clause = ctx.text(QStringLiteral("feltetel"));
    const DalvozFeltetel f = parseDalvoz(clause);
    // A clause in neither form is refused, with its text quoted in the message.
    if (!f.ok)
        ctx.fail(s("A tallózó feltétele nem értelmezhető: \"%1\"").arg(clause));
    // Each asset is joined to its latest counted item (stno=1, highest id), whose warehouse is
    // shown. The left join keeps assets with no such item, with a NULL warehouse, when no
    // warehouse is asked for.
    QString sql = QStringLiteral(
        "select t_vidrol.id, t_vidrol.leltsz, t_vidrol.nev, t_vidrol.meret, f.raktar from t_vidrol "
        "left join t_forgalom f on f.id=(select max(id) from t_forgalom where torzs_id=t_vidrol.id and stno=1) "
        "where t_vidrol.ervdatig is null and t_vidrol.megszun is null");
    ado::Params params;
    if (f.byWarehouse) {
        // The code is bound as a parameter; the caller's literal text is never pasted into the
        // statement.
        sql += QStringLiteral(" and f.raktar=?");
        params << ado::Param{QString(), f.raktar};
    }
    // The id breaks ties between equal inventory numbers, so the order is stable.
    sql += QStringLiteral(" order by t_vidrol.leltsz, t_vidrol.id");
    return {list(ctx, sql, names({"Azonosító", "Leltári szám", "Megnevezés", "Méret", "Raktár"}), params)};
}

QList<ado::Recordset> tallozRaktar(ProcContext& ctx)
{
    return {list(ctx, QStringLiteral("select raktar, nev from a_raktar where ervdatig is null order by raktar, id"),
                 names({"Raktár", "Megnevezés"}))};
}

// Postable accounts only, so a picked account passes the field's lookup.
QList<ado::Recordset> tallozSzamlatukor(ProcContext& ctx)
{
    // fokiv=0 keeps only postable accounts.
    return {list(ctx,
                 QStringLiteral("select szam, megn from f_tukor where ervdatig is null and fokiv=0 order by szam, id"),
                 names({"Fökönyvi_szám", "Megnevezés"}))};
}

QList<ado::Recordset> tallozSzerv(ProcContext& ctx)
{
    return {list(ctx, QStringLiteral("select szerv, megn from x_szerv where ervdatig is null order by szerv, id"),
                 names({"Szervezet", "Megnevezés"}))};
}

QList<ado::Recordset> tallozMunkaszam(ProcContext& ctx)
{
    return {list(ctx, QStringLiteral("select mszam, megn from x_msz where ervdatig is null order by mszam, id"),
                 names({"Munkaszám", "Megnevezés"}))};
}

QList<ado::Recordset> tallozSzemt(ProcContext& ctx)
{
    return {list(ctx, QStringLiteral("select szemszam, nev from X_Szemt where ervdatig is null order by szemszam, id"),
                 names({"Dolg_kód", "Név"}))};
}

} // namespace

void registerBrowseProcedures()
{
    // Each entry gives the procedure's name, its parameter names in call order and its handler.
    // Only the where-clause browse takes a parameter.
    registerProcedure({QStringLiteral("T_talloz_mozgnem"), {}, tallozMozgnem});
    registerProcedure({QStringLiteral("T_talloz_dalvoz"), {QStringLiteral("feltetel")}, tallozDalvoz});
    registerProcedure({QStringLiteral("T_talloz_raktar"), {}, tallozRaktar});
    registerProcedure({QStringLiteral("F_talloz_szamlatukor"), {}, tallozSzamlatukor});
    registerProcedure({QStringLiteral("X_talloz_szerv"), {}, tallozSzerv});
    registerProcedure({QStringLiteral("F_talloz_Munkaszam"), {}, tallozMunkaszam});
    registerProcedure({QStringLiteral("X_talloz_Szemt"), {}, tallozSzemt});
}

} // namespace server::reg
