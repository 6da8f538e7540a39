// Reading an asset for the register: T_vidrolelovezet (its state for a
// movement), T_Leltszeloallito (the next number of a series),
// T_Termekelokeres (the asset of a product number in a warehouse),
// T_vidrolelovezet_egyeb (its descriptive data) and T_aktivalasi_jkonyv
// (the activation voucher of an item).

#include "Period.h"
#include "Register.h"

#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/MovementKinds.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

namespace server::reg {

namespace {

// The label of a descriptive column: its note, begun with a capital.
QString label(const schema::Column& c)
{
    QString l = c.note.isEmpty() ? c.name : c.note;
    if (!l.isEmpty())
        l[0] = l.at(0).toUpper();
    return l;
}

// T_vidrolelovezet_egyeb(id): one row of the asset's descriptive values in
// the order of its table's value columns, then one row with Tipus. A
// missing row or a NULL gives the column's empty value, so a text or a date
// never comes back as a number.
QList<ado::Recordset> vidrolelovezetEgyeb(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    const ado::Recordset asset = ctx.query(
        QStringLiteral("select tipus from t_vidrol where id=?"), ado::positional({id}));
    if (asset.recordCount() < 1)
        ctx.fail(s("Nincs %1 azonosítójú eszköz!").arg(id));

    // The asset's own type when it names one of the tables; otherwise the
    // type of its asset account.
    QString tipus;
    const QString own = asset.value(0).toString().trimmed();
    const ado::Recordset listed = ctx.query(
        QStringLiteral("select tipus from t_leirotipus where lower(tipus)=lower(?) order by id limit 1"),
        ado::positional({own}));
    if (!own.isEmpty() && listed.recordCount() > 0 && schema::table(QStringLiteral("T_") + own))
        tipus = schema::table(QStringLiteral("T_") + own)->name.mid(2);
    if (tipus.isEmpty()) {
        const ado::Recordset last = ctx.query(
            QStringLiteral("select fsz from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1"),
            ado::positional({id}));
        if (last.recordCount() > 0)
            tipus = tipusForAccount(ctx, last.value(0).toString());
    }

    ado::FieldInfo tipusField{QStringLiteral("Tipus"), ado::adVarChar, 30};
    const ado::Recordset second({tipusField}, {QVariantList{tipus}});
    const schema::Table* table = tipus.isEmpty() ? nullptr : schema::table(QStringLiteral("T_") + tipus);
    if (!table)
        return {ado::Recordset({}, {QVariantList{}}), second};

    // Table and column names come from the schema alone.
    QStringList columns, labels;
    for (int i = 2; i < table->columns.size(); ++i) {
        columns << table->columns[i].name;
        labels << label(table->columns[i]);
    }
    if (columns.isEmpty())
        return {ado::Recordset({}, {QVariantList{}}), second};
    const ado::Recordset values = ctx.query(
        QStringLiteral("select %1 from %2 where torzs_id=? order by id desc limit 1")
            .arg(columns.join(QStringLiteral(", ")), table->name),
        ado::positional({id}));
    QVariantList row;
    for (int i = 0; i < values.fieldCount(); ++i) {
        const QVariant v = values.at(0, i);
        row << (v.isNull() ? typedEmpty(values.fields().at(i)) : v);
    }
    return {renamed(ado::Recordset(values.fields(), {row}), labels), second};
}

movement::Kind kindOf(ProcContext& ctx, const QString& mn)
{
    const ado::Recordset rs = ctx.query(
        movement::codeRowSelect(QStringLiteral("btip, bto_elojel, kivezetes, megszuntetes"), movement::CodeRow::Current),
        ado::positional({mn}));
    if (rs.recordCount() == 0)
        return {};
    return movement::kindOf(rs.value(0), rs.value(1), rs.value(2), rs.value(3));
}

// The day of the posting whose depreciation the posting of the kind books
// first (T_mozgaskonyv, movement::bookedFirst): a live asset's, in the open
// year. An invalid date otherwise.
QDate bookedFirstDay(ProcContext& ctx, const movement::Kind& kind, bool ujEszkoz, qint64 source)
{
    if (ujEszkoz || source <= 0 || movement::bookedFirst(kind) == movement::BookedFirst::Nothing)
        return QDate();
    const QDate datum = ado::dateOf(ctx.arg(QStringLiteral("datum")));
    if (!datum.isValid())
        return QDate();
    const ado::Recordset par = ctx.query(QStringLiteral("select akt_ev from t_param order by id limit 1"));
    const ado::Recordset live = ctx.query(
        QStringLiteral("select count(*) from t_vidrol where id=? and megszun is null and kivez_dat is null"),
        ado::positional({source}));
    const bool open = par.recordCount() > 0 && par.value(0).toInt() == datum.year() && live.value(0).toLongLong() > 0;
    return open ? datum : QDate();
}

QString postingColumnList()
{
    QStringList cols;
    for (const movement::BoundField& b : movement::boundFields())
        cols << b.column;
    return cols.join(QStringLiteral(", "));
}

// T_vidrolelovezet(termekid, leltszid, mn, datum, leltsz): one row with id,
// leltsz, Nev, one column per bound field of the register, allapot, the
// state the amounts were read in (loadedState) that the posting takes back,
// and egyenleg_<column> per amount field. Attributes are those of the
// asset's latest counted item; contra accounts belong to one posting and
// come empty. An amount column holds what the movement moves when its field
// is left alone, since the form posts what its fields hold: the balance for
// a decrease, which the form prorates, and 0 for a kind whose amounts the
// operator types (movement::amountsTyped). The egyenleg_ columns hold the
// balances the form caps and prorates against, whatever the kind.
// leltszid -1 asks for a new asset: empty attributes and zero amounts, or
// for kind 2 the state of the stock asset termekid. For a movement that
// books the asset's depreciation first (bookedFirstDay), the accumulated
// depreciation is taken as it will stand after that item: the form's
// proportional amounts are the ones the posting takes.
QList<ado::Recordset> vidrolelovezet(ProcContext& ctx)
{
    const qint64 leltszid = ctx.integer(QStringLiteral("leltszid"));
    const movement::Kind kind = kindOf(ctx, ctx.text(QStringLiteral("mn")));
    const bool ujEszkoz = leltszid == -1;

    qint64 source = 0;   // the asset whose state is shown
    if (ujEszkoz) {
        if (kind.btip == QLatin1String("2"))
            source = ctx.integer(QStringLiteral("termekid"));
    } else if (leltszid > 0) {
        source = leltszid;
    } else {
        const ado::Recordset byNumber = ctx.query(
            QStringLiteral("select id from t_vidrol where %1 order by id desc limit 1")
                .arg(ado::Dialect::foldedEquals(QStringLiteral("leltsz"))),
            ado::positional({ctx.text(QStringLiteral("leltsz")).trimmed()}));
        if (byNumber.recordCount() > 0)
            source = byNumber.value(0).toLongLong();
    }

    const ado::Recordset asset = ctx.query(QStringLiteral("select id, leltsz, nev from t_vidrol where id=?"),
                                           ado::positional({source}));
    // Read before the balances: a posting between the two makes the state
    // older than the balances, never newer, and the posting refuses it.
    const ado::Recordset counted = ctx.query(
        QStringLiteral("select max(id), count(*) from t_forgalom where torzs_id=? and stno=1"), ado::positional({source}));
    const QDate dueDay = bookedFirstDay(ctx, kind, ujEszkoz, source);
    const QString allapot = loadedState(countedItems(counted.value(0).isNull() ? 0 : counted.value(0).toLongLong(),
                                                     counted.value(1).toLongLong()),
                                        dueDay);
    const ado::Recordset item = ctx.query(
        QStringLiteral("select %1 from t_forgalom where torzs_id=? and stno=1 order by id desc limit 1")
            .arg(postingColumnList()),
        ado::positional({source}));

    QList<ado::FieldInfo> fields{{QStringLiteral("id"), ado::adInteger, 4},
                                 {QStringLiteral("leltsz"), ado::adVarChar, 15},
                                 {QStringLiteral("Nev"), ado::adVarChar, 50}};
    fields += item.fields();
    fields.append({QStringLiteral("allapot"), ado::adVarChar, 41});
    for (int i = 0; i < movement::boundFields().size(); ++i)
        if (movement::boundFields().at(i).role == movement::Role::Amount) {
            ado::FieldInfo f = item.fields().at(i);
            f.name = QStringLiteral("egyenleg_") + movement::boundFields().at(i).column;
            fields.append(f);
        }
    if (!ujEszkoz && asset.recordCount() < 1)
        return {ado::Recordset(fields, {})};

    QVariantList row;
    if (ujEszkoz)
        row << 0 << QString() << (asset.recordCount() > 0 ? asset.value(2) : QVariant(QString()));
    else
        row << asset.value(0) << asset.value(1) << asset.value(2);

    // Balances: the sums over the counted items, through the (torzs_id, stno) index.
    QStringList sums;
    for (const movement::BoundField& b : movement::boundFields())
        if (b.role == movement::Role::Amount)
            sums << QStringLiteral("sum(%1) as %1").arg(b.column);
    const ado::Recordset balance = ctx.query(
        QStringLiteral("select %1 from t_forgalom where torzs_id=? and stno=1").arg(sums.join(QStringLiteral(", "))),
        ado::positional({source}));
    const bool typed = movement::amountsTyped(kind);
    const period::Due due =
        dueDay.isValid() ? period::depreciationFirst(ctx, source, kind, dueDay).due : period::Due{};

    const bool hasState = asset.recordCount() > 0;
    QVariantList balances;
    for (int i = 0; i < movement::boundFields().size(); ++i) {
        const movement::BoundField& b = movement::boundFields().at(i);
        const ado::FieldInfo& f = item.fields().at(i);
        switch (b.role) {
        case movement::Role::Amount: {
            const QVariant v = hasState ? balance.value(b.column) : QVariant();
            money::Money m = v.isNull() ? money::Money() : money::Money::fromVariant(v);
            // The depreciation as it stands after the item the posting
            // books first.
            const qint64 plus = b.column == QLatin1String("ecs")      ? due.ecs
                                : b.column == QLatin1String("ecsado") ? due.ecsado
                                : b.column == QLatin1String("ecsegyeb") ? due.ecsegyeb
                                                                        : 0;
            if (plus != 0)
                m = money::Money::fromFiller(m.filler() + plus);
            balances << m.toVariant();
            row << (typed ? money::Money() : m).toVariant();
            break;
        }
        case movement::Role::Contra:
            row << typedEmpty(f);
            break;
        case movement::Role::Attribute: {
            const QVariant v = hasState ? item.at(0, i) : QVariant();
            row << (v.isNull() ? typedEmpty(f) : v);
            break;
        }
        }
    }
    row << allapot;
    row += balances;
    return {ado::Recordset(fields, {row})};
}

// T_Leltszeloallito(prefix): the number after the highest numeric suffix
// used with the prefix in the journal or the register (letter case
// ignored), padded to as many digits; 4 digits for a new series. Nothing
// is reserved: the posting refuses a number taken in the meantime.
QList<ado::Recordset> leltszeloallito(ProcContext& ctx)
{
    const QString prefix = ctx.text(QStringLiteral("prefix"));
    if (prefix.trimmed().isEmpty())
        ctx.fail(s("Nincs megadva a leltári szám előtagja!"));
    // Through the indexes of both tables on the folded number.
    const QString starts = ctx.cn.dialect().startsWith(ado::Dialect::folded(QStringLiteral("leltsz")));
    const QVariantList bounds = ado::Dialect::prefixBounds(ado::Dialect::lower(prefix));
    ado::Recordset rs = ctx.query(
        QStringLiteral("select leltsz from t_forgalom where %1 union select leltsz from t_vidrol where %1").arg(starts),
        ado::positional(bounds + bounds));
    qint64 highest = 0;
    int width = 4;
    bool any = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString suffix = rs.value(0).toString().mid(prefix.size()).trimmed();
        if (suffix.isEmpty() || suffix.size() > 15)
            continue;
        bool digits = true;
        for (const QChar c : suffix)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits)
            continue;
        const qint64 n = suffix.toLongLong();
        if (!any || n > highest || (n == highest && suffix.size() > width)) {
            if (!any || n > highest)
                width = int(suffix.size());
            else
                width = qMax(width, int(suffix.size()));
            highest = n;
            any = true;
        }
    }
    const QString next = prefix + QString::number(highest + 1).rightJustified(width, u'0');
    if (next.size() > 15)
        ctx.fail(s("A(z) \"%1\" előtaggal nem adható több leltári szám (legfeljebb 15 karakter lehet)!").arg(prefix));
    return {ado::Recordset({{QStringLiteral("ujleltsz"), ado::adVarChar, 15}}, {QVariantList{next}})};
}

// T_Termekelokeres(termek, raktar, id): the live assets of that product
// number whose latest counted item is in the warehouse; with an id other
// than 0 only that asset (the browse gives its id and shows its number).
QList<ado::Recordset> termekelokeres(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    const QString filter = id != 0 ? QStringLiteral("v.id=?") : QStringLiteral("v.termek=?");
    const QVariant key = id != 0 ? QVariant(id) : QVariant(ctx.text(QStringLiteral("termek")));
    return {ctx.query(QStringLiteral("select v.id, v.nev as Nev, v.meret from t_vidrol v "
                                     "join t_forgalom f on f.id=(select max(id) from t_forgalom "
                                     "where torzs_id=v.id and stno=1) "
                                     "where %1 and v.megszun is null and v.kivez_dat is null and f.raktar=? "
                                     "order by v.id")
                          .arg(filter),
                      ado::positional({key, ctx.text(QStringLiteral("raktar"))}))};
}

// T_aktivalasi_jkonyv(id): the voucher row of a counted item of a kind
// that creates or increases an asset (0-4); no row for any other item.
QList<ado::Recordset> aktivalasiJkonyv(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    const auto kindOfItem = [](const QString& column) {
        return QStringLiteral("(%1)").arg(movement::codeRowSelect(column, movement::CodeRow::OfItem, QStringLiteral("f.mn")));
    };
    return {ctx.query(
        QStringLiteral("select f.mn, %1 as mnev, f.datum, f.bizsz, f.leltsz, f.nev, f.meret, f.termek, f.jegyzszam, "
                       "v.beszdat, f.menny, f.raktar, f.fsz, f.ecsfsz, f.ktgfsz, f.fsz_esz, f.szervezet, f.munkaszam, "
                       "f.dzm, f.leirmod, f.brutto, f.brutto_egyeb, f.maradvany, f.ecskulcs, f.adokulcs, f.egyebkulcs, "
                       "f.ecs, f.ecsado, f.ecsegyeb, f.megjegyzes "
                       "from t_forgalom f join t_vidrol v on v.id=f.torzs_id "
                       "where f.id=? and f.stno=1 and %2 in ('0', '1', '2', '3', '4')")
            .arg(kindOfItem(QStringLiteral("mnev")), kindOfItem(QStringLiteral("btip"))),
        ado::positional({id}))};
}

} // namespace

void registerLoadProcedures()
{
    registerProcedure({QStringLiteral("T_vidrolelovezet"),
                       {QStringLiteral("termekid"), QStringLiteral("leltszid"), QStringLiteral("mn"),
                        QStringLiteral("datum"), QStringLiteral("leltsz")},
                       vidrolelovezet});
    registerProcedure({QStringLiteral("T_Leltszeloallito"), {QStringLiteral("prefix")}, leltszeloallito});
    registerProcedure({QStringLiteral("T_Termekelokeres"),
                       {QStringLiteral("termek"), QStringLiteral("raktar"), QStringLiteral("id")},
                       termekelokeres});
    registerProcedure({QStringLiteral("T_vidrolelovezet_egyeb"), {QStringLiteral("id")}, vidrolelovezetEgyeb});
    registerProcedure({QStringLiteral("T_aktivalasi_jkonyv"), {QStringLiteral("id")}, aktivalasiJkonyv});
}

} // namespace server::reg
