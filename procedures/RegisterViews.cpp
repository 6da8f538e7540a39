// The asset list, the asset card and the cost allocation: what they read
// (T_Vidrollek, t_vidrol_karton, t_felosztando) and what they store
// (T_feloszt_felir). The card's reversal is in RegisterStorno.cpp.

#include "RegisterViews.h"

#include "Operator.h"

#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"
#include "platform/server/WorkTable.h"

#include <QHash>

namespace server {

namespace {

// The movement code whose items the Összevont card folds into one row per year, and whose latest
// item stays apart; it is compared as text against t_forgalom.mn.
const QString kEcsMn = QStringLiteral("99");

// Helpers for the result columns' descriptions. textField gives a variable-length text column of
// the given size, and integerField gives a 4-byte integer.
ado::FieldInfo textField(const QString& name, int size)
{
    return ado::FieldInfo{name, ado::adVarChar, size};
}

ado::FieldInfo integerField(const QString& name)
{
    return ado::FieldInfo{name, ado::adInteger, 4};
}

// Every numeric column is described with size 19, while precision and scale give the digits.
// amountField is 18 digits with 2 decimals, such as 1234567.89.
ado::FieldInfo numericField(const QString& name, int precision, int scale)
{
    return ado::FieldInfo{name, ado::adNumeric, 19, precision, scale};
}

ado::FieldInfo amountField(const QString& name)
{
    return numericField(name, 18, 2);
}

// An amount of a recordset: NULL (a sum over nothing) is 0.
money::Money amountOf(const QVariant& v)
{
    // Both a NULL and an invalid QVariant become Money(), so only real values reach
    // Money::fromVariant.
    return v.isNull() || !v.isValid() ? money::Money() : money::Money::fromVariant(v);
}

// A rate of a recordset (numeric(7,3), which an engine may give as the
// text "14.500") as a number, so that a grid writes it in the locale's
// form; NULL stays empty.
QVariant rateOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    // A value that does not convert to a double is returned unchanged rather than shown as 0. For
    // example, "14.500" becomes the double 14.5.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : v;
}

QString textOf(const QVariant& v)
{
    // NULL becomes an empty string; any other value goes through toString.
    return v.isNull() ? QString() : v.toString();
}

// A percentage or rate as the operator writes it: "99,99", "100", "16,4".
QString percentText(money::Money m)
{
    // Trailing zeros are cut only after a decimal point, so the integer digits stay. For example,
    // "16.40" becomes "16.4" and then "16,4", while "100.00" becomes "100." and then "100".
    QString s = m.toString();
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s.replace(u'.', u',');
}

// What the card's opening row needs of a t_vidrol row. An id of 0 means no asset was found.
struct Asset {
    qint64 id = 0;
    QString leltsz;
    QString nev;
};

// ---------------------------------------------------------------- T_Vidrollek

// Every asset with a counted item, by inventory number: name, size and
// account of its latest counted item, its dates as 'yyyy.mm.dd'. The latest
// items as the opening balances give them (opening::balances).
QList<ado::Recordset> vidrollek(ProcContext& ctx)
{
    const ado::Dialect& d = ctx.cn.dialect();
    // Each date column is turned into dialect-formatted text, and NULL becomes '', so the four
    // date columns are never NULL.
    const auto datum = [&](const QString& col) {
        return QStringLiteral("coalesce(%1, '')").arg(d.dateText(QStringLiteral("v.") + col));
    };
    // The subquery s.sql, bound with s.params, gives one torzs_id and utolso_id per asset for the
    // kept year. No sums are asked for here, unlike in felosztando.
    const opening::Balances s = opening::balances(opening::keptYear(ctx.cn), {});
    // Inner joins list only the assets that the balances subquery returns. v.id orders assets that
    // share an inventory number, so the order is stable.
    const ado::Recordset rs = ctx.query(
        QStringLiteral("select coalesce(v.leltsz, ''), coalesce(v.nev, ''), coalesce(f.meret, ''), coalesce(f.fsz, ''), "
                       "%1, %2, %3, %4, v.id "
                       "from (%5) s "
                       "join t_vidrol v on v.id=s.torzs_id "
                       "join t_forgalom f on f.id=s.utolso_id "
                       "order by v.leltsz, v.id")
            .arg(datum(QStringLiteral("aktdat")), datum(QStringLiteral("beszdat")), datum(QStringLiteral("kivez_dat")),
                 datum(QStringLiteral("megszun")), s.sql),
        s.params);
    // The nine labels name the select's columns in order, so they must change together with its
    // column list.
    const QList<ado::FieldInfo> fields{
        textField(QStringLiteral("Lelt.szám"), 15),   textField(QStringLiteral("Megnevezés"), 50),
        textField(QStringLiteral("Méret"), 50),       textField(QStringLiteral("Fők.szám"), 8),
        textField(QStringLiteral("Aktiválva"), 10),   textField(QStringLiteral("Beszerezve"), 10),
        textField(QStringLiteral("Kivezetve"), 10),   textField(QStringLiteral("Megszüntetve"), 10),
        integerField(QStringLiteral("Azonosító"))};
    return {rs.withFields(fields)};
}

// ------------------------------------------------------------ t_vidrol_karton

struct Track {
    // The t_forgalom column names for one track are spliced into the items SQL. They come only
    // from kTracks, never from the caller, and nev fills the ecsnem column.
    const char* brutto;
    const char* ecs;
    const char* nev;
};

// "1" accounting, "2" tax, "3" other.
const Track kTracks[] = {
    {"brutto", "ecs", "Számviteli értékcsökkenés"},
    {"brutto", "ecsado", "Adó szerinti értékcsökkenés"},
    {"brutto_egyeb", "ecsegyeb", "Egyéb értékcsökkenés"},
};

// Case and surrounding spaces are ignored: "i" is yes, and an empty value or "n" is no. Any other
// value is reported through ctx.fail with the text as the caller gave it.
bool yesNoArg(ProcContext& ctx, const QString& name)
{
    const QString v = ctx.text(name).trimmed().toLower();
    if (v == u"i")
        return true;
    if (v.isEmpty() || v == u"n")
        return false;
    ctx.fail(QStringLiteral("A(z) @%1 paraméter értéke \"i\" vagy \"n\" lehet, nem \"%2\"!").arg(name, ctx.text(name)));
}

// The asset by id, or by inventory number when the id is 0; id 0 when none.
Asset findAsset(ProcContext& ctx, qint64 id, const QString& leltsz)
{
    Asset a;
    // With an id the number is ignored. With id 0 and a blank number no query runs, so the empty
    // recordset yields id 0. The number is matched with Dialect::foldedEquals, and when several
    // rows match, the highest id wins.
    const ado::Recordset rs =
        id != 0 ? ctx.prepared(QStringLiteral("select id, leltsz, nev from t_vidrol where id=?"), ado::positional({id}))
        : leltsz.trimmed().isEmpty()
            ? ado::Recordset()
            : ctx.prepared(QStringLiteral("select id, leltsz, nev from t_vidrol where %1 order by id desc limit 1")
                               .arg(ado::Dialect::foldedEquals(QStringLiteral("leltsz"))),
                           ado::positional({leltsz.trimmed()}));
    if (rs.recordCount() > 0) {
        a.id = rs.value(0).toLongLong();
        a.leltsz = textOf(rs.value(1));
        a.nev = textOf(rs.value(2));
    }
    return a;
}

// Names of the movement codes as their items are read by.
QHash<QString, QString> movementNames(ProcContext& ctx)
{
    // Codes and names that are NULL become empty strings. If one code appears in several rows, the
    // last row read gives its name.
    QHash<QString, QString> names;
    ado::Recordset rs = ctx.prepared(
        QStringLiteral("select mn, mnev from %1 k").arg(movement::codeRowsTable(movement::CodeRow::OfItem)));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names.insert(textOf(rs.value(0)), textOf(rs.value(1)));
    return names;
}

int openYear(ProcContext& ctx)
{
    // 0 stands for a missing parameter row or a NULL akt_ev. vidrolKarton treats it as an error
    // only when the current year is asked for.
    const ado::Recordset rs = ctx.prepared(QStringLiteral("select akt_ev from t_param order by id limit 1"));
    return rs.recordCount() > 0 && !rs.value(0).isNull() ? rs.value(0).toInt() : 0;
}

// One counted item as the card shows it. Its amounts are already Money, with NULL as 0, so they
// can be added into the opening and yearly rows.
struct CardItem {
    qint64 id = 0;
    QDate datum;
    QString mn;
    QString bizsz;
    QString leltsz;
    QString nev;
    money::Money menny;
    money::Money brutto;
    money::Money ecs;
};

// The counted items of one asset in id order on one track. With "Aktuális
// év" an opening row (idd 0, 1 January) carries the sums before the open
// year; with "Összevont" the "99" items of a year become one row (idd 0)
// where the year's last of them stood, except a latest "99" item, which
// stays the last row with its id. It only reads: the asset, the movement
// names and the items come from one snapshot, with no write lock.
QList<ado::Recordset> vidrolKarton(ProcContext& ctx)
{
    const qint64 id = ctx.integer(QStringLiteral("id"));
    const QString sav = ctx.text(QStringLiteral("track")).trimmed();
    // After trimming, the track must be exactly "1", "2" or "3", so sav.toInt() - 1 stays within
    // the three kTracks entries.
    if (sav != u"1" && sav != u"2" && sav != u"3")
        ctx.fail(QStringLiteral("Ismeretlen értékcsökkenési nyilvántartás: \"%1\" (1, 2 vagy 3 lehet)!")
                     .arg(ctx.text(QStringLiteral("track"))));
    const Track& track = kTracks[sav.toInt() - 1];
    const bool osszevont = yesNoArg(ctx, QStringLiteral("osszevont"));
    const bool aktev = yesNoArg(ctx, QStringLiteral("aktev"));
    // ev stays 0 unless aktev is set; only the opening row uses it.
    int ev = 0;
    if (aktev) {
        ev = openYear(ctx);
        if (ev == 0)
            ctx.fail(QStringLiteral("Nincs megadva az aktuális év (t_param), az aktuális év tételei nem kérdezhetők le!"));
    }

    // The card's eleven columns. Both result builders below must supply the values in exactly this
    // order.
    const QList<ado::FieldInfo> fields{
        integerField(QStringLiteral("idd")),     ado::FieldInfo{QStringLiteral("datum"), ado::adDBDate, 10},
        textField(QStringLiteral("mn"), 2),      textField(QStringLiteral("mnev"), 50),
        textField(QStringLiteral("bizsz"), 50),  textField(QStringLiteral("leltsz"), 15),
        textField(QStringLiteral("nev"), 50),    amountField(QStringLiteral("menny")),
        amountField(QStringLiteral("brutto")),   amountField(QStringLiteral("ecs")),
        textField(QStringLiteral("ecsnem"), 50)};

    // The opening row needs the asset's number and name; otherwise the items
    // statement finds the asset itself (none: no items).
    const QString leltsz = ctx.text(QStringLiteral("leltsz")).trimmed();
    Asset asset;
    if (aktev) {
        // With aktev the asset is found up front, because the opening row carries its number and
        // name. An unknown asset gives a card with columns and no rows.
        asset = findAsset(ctx, id, leltsz);
        if (asset.id == 0)
            return {ado::Recordset(fields, {})};
    } else if (id == 0 && leltsz.isEmpty()) {
        return {ado::Recordset(fields, {})};
    }
    // Looking up by number happens only without aktev and with id 0. The subquery then uses the
    // same rule as findAsset, taking the highest matching id.
    const bool byNumber = !aktev && id == 0;
    const QVariant which = byNumber ? QVariant(leltsz) : QVariant(aktev ? asset.id : id);

    const QHash<QString, QString> names = movementNames(ctx);
    // The subquery yields at most one asset id. When no asset matches, torzs_id=(NULL) holds for
    // no row, so the card is empty.
    ado::Recordset rs = ctx.prepared(
        QStringLiteral("select id, datum, mn, bizsz, leltsz, nev, menny, %1, %2 from t_forgalom "
                       "where torzs_id=(%3) and stno=1 order by id")
            .arg(QLatin1String(track.brutto), QLatin1String(track.ecs),
                 byNumber ? QStringLiteral("select id from t_vidrol where %1 order by id desc limit 1")
                                .arg(ado::Dialect::foldedEquals(QStringLiteral("leltsz")))
                          : QStringLiteral("select id from t_vidrol where id=?")),
        ado::positional({which}));
    // The same track name goes into every row's ecsnem column.
    const QString ecsnem = QString::fromUtf8(track.nev);

    // Item by item, as read: the values as the item's row holds them (a
    // text column gives text, an amount column Money or NULL), written
    // straight into the result's columns.
    if (!aktev && !osszevont) {
        // This path is taken without aktev or osszevont. Each item becomes one row, copied column
        // by column with no CardItem in between.
        ado::RecordsetBuilder out(fields);
        // textAt gives a view of the row's text when the column holds text. Otherwise the value is
        // appended as a QVariant, with NULL written as an empty string.
        const auto text = [&](int r, int from, int to) {
            QStringView t;
            if (rs.textAt(r, from, &t)) {
                out.appendText(to, t);
                return;
            }
            const QVariant v = rs.at(r, from);
            out.append(to, v.isNull() ? QVariant(QString()) : v);
        };
        // A value that is already Money passes through as is. Anything else goes through amountOf,
        // so NULL is written as 0.
        const auto amount = [&](int r, int from, int to) {
            const QVariant v = rs.at(r, from);
            out.append(to, money::Money::isMoney(v) ? v : amountOf(v).toVariant());
        };
        // The movement's name, looked up once for a run of the same code.
        QString mn, mnev;
        // vanMn makes sure the first row's name is looked up even when its code is empty. For
        // example, codes 10, 10, 99 need only two hash lookups.
        bool vanMn = false;
        const int n = rs.recordCount();
        for (int r = 0; r < n; ++r) {
            // Output indexes: 0-1 are id and date, 2 is the code, 3 its name, 4-6 are bizsz,
            // leltsz and nev, 7-9 are menny, brutto and ecs, and 10 is the track name. Every row
            // appends all eleven.
            out.append(0, rs.at(r, 0).toLongLong());
            out.append(1, ado::dateOf(rs.at(r, 1)));
            QStringView kod;
            QString kodSzoveg;
            // kodSzoveg keeps the converted text alive while kod views it, for the rest of this
            // iteration only.
            if (!rs.textAt(r, 2, &kod)) {
                const QVariant v = rs.at(r, 2);
                kodSzoveg = v.isNull() ? QString() : v.toString();
                kod = kodSzoveg;
            }
            if (!vanMn || kod != mn) {
                mn = kod.toString();
                mnev = names.value(mn);
                vanMn = true;
            }
            text(r, 2, 2);
            out.appendText(3, mnev);
            text(r, 3, 4);
            text(r, 4, 5);
            text(r, 5, 6);
            amount(r, 6, 7);
            amount(r, 7, 8);
            amount(r, 8, 9);
            out.appendText(10, ecsnem);
        }
        return {out.finish()};
    }

    // This is the path for aktev or osszevont: the items are read into CardItems first, because
    // rows may be summed or skipped. The extra reserved slot is for the opening row.
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount() + 1);
    const auto row = [&](qint64 idd, const CardItem& it, const QString& mnev) {
        QVariantList& r = rows.emplaceBack();
        r.reserve(int(fields.size()));
        r.emplaceBack(idd);
        r.emplaceBack(it.datum);
        r.emplaceBack(it.mn);
        r.emplaceBack(mnev);
        r.emplaceBack(it.bizsz);
        r.emplaceBack(it.leltsz);
        r.emplaceBack(it.nev);
        r.emplaceBack(it.menny.toVariant());
        r.emplaceBack(it.brutto.toVariant());
        r.emplaceBack(it.ecs.toVariant());
        r.emplaceBack(ecsnem);
    };
    // Reads the record under rs's cursor, so it is valid only inside the moveFirst/moveNext loop.
    const auto itemOf = [&] {
        return CardItem{rs.value(0).toLongLong(), ado::dateOf(rs.value(1)), textOf(rs.value(2)), textOf(rs.value(3)),
                        textOf(rs.value(4)),      textOf(rs.value(5)),      amountOf(rs.value(6)),
                        amountOf(rs.value(7)),    amountOf(rs.value(8))};
    };


    QList<CardItem> items;
    items.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        items << itemOf();
    // The recordset is released once its items are copied, because only items is used from here
    // on.
    rs = ado::Recordset();

    if (aktev) {
        // The opening row is dated 1 January of the open year. It has id 0, an empty code and the
        // asset's own number and name.
        const QDate nyito(ev, 1, 1);
        CardItem opening;
        opening.datum = nyito;
        opening.leltsz = asset.leltsz;
        opening.nev = asset.nev;
        QList<CardItem> year;
        for (const CardItem& it : items) {
            // An item dated before the open year's first day is added into the opening sums; only
            // the items from that day on stay on the card.
            if (it.datum < nyito) {
                opening.menny += it.menny;
                opening.brutto += it.brutto;
                opening.ecs += it.ecs;
            } else {
                year << it;
            }
        }
        // The opening row is always written first, with zero sums when no item is older than the
        // open year.
        row(0, opening, QStringLiteral("Nyitó egyenleg"));
        items = year;
    }

    if (!osszevont) {
        for (const CardItem& it : items)
            row(it.id, it, names.value(it.mn));
        return {ado::Recordset(fields, rows)};
    }

    // A latest "99" item stands alone; the others are summed by year.
    const qsizetype alone = !items.isEmpty() && items.last().mn == kEcsMn ? items.size() - 1 : -1;
    // The first pass records, per year, the index of the year's last "99" item and the sums of
    // that year's "99" items.
    QHash<int, qsizetype> lastOfYear;
    QHash<int, CardItem> sumOfYear;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CardItem& it = items.at(i);
        if (it.mn != kEcsMn || i == alone)
            continue;
        const int y = it.datum.year();
        lastOfYear.insert(y, i);
        CardItem& sum = sumOfYear[y];
        sum.menny += it.menny;
        sum.brutto += it.brutto;
        sum.ecs += it.ecs;
    }
    // The second pass keeps the order of the items. Each year's sum row takes the place of that
    // year's last "99" item. For example, with 99, 10, 99 in one year, the rows are item 10 and
    // then the sum at the second 99's place.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CardItem& it = items.at(i);
        if (it.mn != kEcsMn || i == alone) {
            row(it.id, it, names.value(it.mn));
            continue;
        }
        const int y = it.datum.year();
        if (lastOfYear.value(y) != i)
            continue;
        // The sum row takes its date, number and name from the year's last "99" item, and its id
        // is 0.
        CardItem sum = sumOfYear.value(y);
        sum.datum = it.datum;
        sum.mn = kEcsMn;
        sum.leltsz = it.leltsz;
        sum.nev = it.nev;
        row(0, sum, names.value(kEcsMn));
    }
    return {ado::Recordset(fields, rows)};
}

// -------------------------------------------------------------- t_felosztando

// Without an argument: the live assets with a counted item, with the
// attributes of the latest one and the balances (opening::balances). With
// an asset id: its allocation lines, each with its share of the balances;
// no line for an id that has none (-1).
QList<ado::Recordset> felosztando(ProcContext& ctx)
{
    // An id that is absent or NULL lists every asset. Any other value is read as an asset id.
    if (!ctx.has(QStringLiteral("id")) || ctx.arg(QStringLiteral("id")).isNull()) {
        // The balances subquery is asked for brutto and ecs sums for the kept year, alongside each
        // asset's latest counted item.
        const opening::Balances s =
            opening::balances(opening::keptYear(ctx.cn), {QStringLiteral("brutto"), QStringLiteral("ecs")});
        // Assets with a termination date or a withdrawal date are left out, so only live assets
        // are listed.
        const ado::Recordset rs = ctx.query(
            QStringLiteral("select v.id, coalesce(v.leltsz, ''), coalesce(v.nev, ''), f.ecskulcs, coalesce(f.ktgfsz, ''), "
                           "coalesce(f.szervezet, ''), coalesce(f.munkaszam, ''), s.brutto, s.ecs "
                           "from (%1) s "
                           "join t_vidrol v on v.id=s.torzs_id "
                           "join t_forgalom f on f.id=s.utolso_id "
                           "where v.megszun is null and v.kivez_dat is null "
                           "order by v.leltsz, v.id")
                .arg(s.sql),
            s.params);
        const QList<ado::FieldInfo> fields{
            integerField(QStringLiteral("Id")),         textField(QStringLiteral("Lelt.szám"), 15),
            textField(QStringLiteral("Megnevezés"), 50), numericField(QStringLiteral("Écs"), 7, 3),
            textField(QStringLiteral("Ktg_Fsz"), 8),     textField(QStringLiteral("Ktg_Nem"), 8),
            textField(QStringLiteral("Szervezet"), 5),   textField(QStringLiteral("Munkaszám"), 11),
            amountField(QStringLiteral("Bruttó")),       amountField(QStringLiteral("Halm_Écs"))};
        QList<QVariantList> rows;
        rows.reserve(rs.recordCount());
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QVariantList r = rs.row(i);
            // Ktg_Nem has no source column in this select, so an empty string fills its place. The
            // remaining select columns map in order onto the other fields, and the two sums go
            // through amountOf.
            rows << QVariantList{r.at(0), r.at(1), r.at(2), rateOf(r.at(3)),
                                 r.at(4), QString(), r.at(5), r.at(6),
                                 amountOf(r.at(7)).toVariant(), amountOf(r.at(8)).toVariant()};
        }
        return {ado::Recordset(fields, rows)};
    }

    const qint64 id = ctx.integer(QStringLiteral("id"));
    const QList<ado::FieldInfo> fields{
        numericField(QStringLiteral("Arány"), 7, 2), textField(QStringLiteral("Megnevezés"), 50),
        numericField(QStringLiteral("Écs"), 7, 3),   textField(QStringLiteral("Ktg_Fsz"), 8),
        textField(QStringLiteral("Ktg_Nem"), 8),     textField(QStringLiteral("Szervezet"), 5),
        textField(QStringLiteral("Munkaszám"), 11),  amountField(QStringLiteral("Bruttó")),
        amountField(QStringLiteral("Halm_Écs")),     integerField(QStringLiteral("Id"))};
    // An id of zero or less, such as the -1 used for none, returns the columns with no rows.
    if (id <= 0)
        return {ado::Recordset(fields, {})};

    // Both balances are summed over all of the asset's counted items, regardless of year. With no
    // items the sums are NULL, and amountOf turns them into 0.
    const ado::Recordset bal = ctx.query(
        QStringLiteral("select sum(brutto), sum(ecs) from t_forgalom where torzs_id=? and stno=1"), ado::positional({id}));
    const money::Money brutto = bal.recordCount() > 0 ? amountOf(bal.value(0)) : money::Money();
    const money::Money ecs = bal.recordCount() > 0 ? amountOf(bal.value(1)) : money::Money();

    const ado::Recordset rs = ctx.query(
        QStringLiteral("select arany, coalesce(megnevezes, ''), ecskulcs, coalesce(ktg_fsz, ''), coalesce(ktg_nem, ''), "
                       "coalesce(szervezet, ''), coalesce(munkaszam, ''), id from t_feloszt where torzs_id=? order by id"),
        ado::positional({id}));
    QList<QVariantList> rows;
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QVariantList r = rs.row(i);
        // The arany column holds a percentage with two decimals. For example, 25,50 is 2550 in
        // filler, so a gross of 1000 gets 1000 × 2550 / 10000 = 255.
        const money::Money arany = amountOf(r.at(0));
        // Hundredths of a percent: the share is balance × arany / 10000.
        rows << QVariantList{arany.toVariant(), r.at(1), rateOf(r.at(2)), r.at(3), r.at(4), r.at(5), r.at(6),
                             brutto.times(arany.filler(), 10000).toVariant(), ecs.times(arany.filler(), 10000).toVariant(),
                             r.at(7)};
    }
    return {ado::Recordset(fields, rows)};
}

// ------------------------------------------------------------ T_feloszt_felir

struct Line {
    qint64 sor = 0;   // 1-based, in the work table's order
    // arany and ecs are Money, so the 0-100 checks and the total of 100 compare exact decimals.
    money::Money arany;
    money::Money ecs;
    QString megnevezes;
};

struct CodeCheck {
    const char* column;     // of the work table
    const char* sql;        // exists-condition on the master, code as c
    const char* what;       // for the message
};

// Each sql string becomes the not-exists test in felosztFelir, with c.kod as the work table's
// code. A code is current when its master row has no ervdatig, and for both cost accounts also
// fokiv=0 in f_tukor.
const CodeCheck kCodeChecks[] = {
    {"KTG_FSZ", "select 1 from f_tukor m where m.szam=c.kod and m.ervdatig is null and m.fokiv=0",
     "költségszámlája (Ktg_Fsz)"},
    {"KTG_NEM", "select 1 from f_tukor m where m.szam=c.kod and m.ervdatig is null and m.fokiv=0",
     "költségnem számlája (Ktg_Nem)"},
    {"SZERVEZET", "select 1 from x_szerv m where m.szerv=c.kod and m.ervdatig is null", "szervezete"},
    {"MUNKASZAM", "select 1 from x_msz m where m.mszam=c.kod and m.ervdatig is null", "munkaszáma"},
};

// The allocation lines of a live asset, from a grid work table: the
// percentages add up to 100, each percentage and rate is 0-100 and every
// code is current; then the asset's lines are replaced.
QList<ado::Recordset> felosztFelir(ProcContext& ctx)
{
    const QString tabla = ctx.text(QStringLiteral("table")).trimmed();
    const qint64 id = ctx.integer(QStringLiteral("id"));
    const qint64 kezelo = ctx.integer(QStringLiteral("kezelo"));

    // The asset's row stays locked until the end: two operators storing
    // the same asset's lines one after the other, never interleaved.
    const ado::Recordset asset = ctx.queryForUpdate(
        QStringLiteral("select id, leltsz, kivez_dat, megszun from t_vidrol where id=?"), ado::positional({id}));
    if (asset.recordCount() < 1)
        ctx.fail(QStringLiteral("Nincs %1 azonosítójú eszköz, a felosztás nem tárolható!").arg(id));
    const QString leltsz = textOf(asset.value(1));
    // Termination is checked before withdrawal, so an asset with both dates gets the termination
    // message.
    if (!asset.value(3).isNull())
        ctx.fail(QStringLiteral("A(z) %1 leltári számú eszköz megszűnt, a felosztása nem tárolható!").arg(leltsz));
    if (!asset.value(2).isNull())
        ctx.fail(QStringLiteral("A(z) %1 leltári számú eszköz ki van vezetve, a felosztása nem tárolható!").arg(leltsz));
    // The lines can be stored only for an asset with at least one counted item; one row is enough
    // to prove it.
    const ado::Recordset counted =
        ctx.query(QStringLiteral("select id from t_forgalom where torzs_id=? and stno=1 limit 1"), ado::positional({id}));
    if (counted.recordCount() < 1)
        ctx.fail(QStringLiteral("A(z) %1 leltári számú eszköznek nincs érvényes tétele, a felosztása nem tárolható!")
                     .arg(leltsz));
    if (kezelo != 0)
        requireOperator(ctx, kezelo, QStringLiteral("a felosztás nem tárolható"));

    WorkTable wt(ctx.cn, tabla);
    const QStringList needed{QStringLiteral("ARANY"),   QStringLiteral("MEGNEVEZES"), QStringLiteral("ECS"),
                             QStringLiteral("KTG_FSZ"), QStringLiteral("KTG_NEM"),    QStringLiteral("SZERVEZET"),
                             QStringLiteral("MUNKASZAM")};
    // All seven columns must exist in the work table. at holds their indexes in needed's order,
    // and col[0] to col[6] later rely on that order.
    ado::Recordset rs = wt.rows(needed);
    QList<int> at;
    for (const QString& c : needed) {
        const int i = rs.indexOf(c);
        if (i < 0)
            ctx.fail(QStringLiteral("A munkatáblából (%1) hiányzik a(z) %2 oszlop, a felosztás nem tárolható!").arg(tabla, c));
        at << i;
    }
    // This is -1 when the work table has no idmezo___ column. In that case sorOf stays empty.
    const int idmezo = rs.indexOf(QStringLiteral("idmezo___"));

    const schema::Table* target = schema::table(QStringLiteral("t_feloszt"));
    // The limit on the name length comes from the t_feloszt schema, so a name that is too long is
    // reported per line before the insert.
    const int megnevezesHossz = target->columns.at(target->indexOf(QStringLiteral("megnevezes"))).size;
    // 100 as an amount, the bound for each percentage and for their total.
    const money::Money szaz = money::Money::fromForint(100);

    QList<Line> lines;
    QHash<qint64, qint64> sorOf;   // idmezo___ -> line number
    money::Money osszeg;
    // A number too large for an amount is outside 0-100 like any other.
    const auto outside = [&](qint64 sor, const QString& what, const QString& value) {
        ctx.fail(QStringLiteral("A(z) %1. sor %2 (%3) 0 és 100 között lehet, a felosztás nem tárolható!")
                     .arg(sor)
                     .arg(what, value));
    };
    // NULL counts as 0. A conversion error that is out of range is reported as outside 0-100. Any
    // other conversion error is reported as not a number.
    const auto percent = [&](const QVariant& v, qint64 sor, const QString& what) {
        if (v.isNull())
            return money::Money();
        try {
            return money::Money::fromVariant(v);
        } catch (const money::Error& e) {
            if (e.outOfRange())
                outside(sor, what, v.toString());
            ctx.fail(QStringLiteral("A(z) %1. sor %2 nem szám: %3").arg(sor).arg(what, v.toString()));
        }
    };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Line l;
        // Line numbers are 1-based in read order. They are the numbers shown in every message
        // about a line.
        l.sor = lines.size() + 1;
        if (idmezo >= 0)
            sorOf.insert(rs.value(idmezo).toLongLong(), l.sor);
        l.arany = percent(rs.value(at[0]), l.sor, QStringLiteral("aránya"));
        l.megnevezes = textOf(rs.value(at[1]));
        l.ecs = percent(rs.value(at[2]), l.sor, QStringLiteral("écs kulcsa"));
        // Each line's percentage and rate must be within 0-100 inclusive. For example, 100,01
        // fails, and so does -0,01.
        if (l.arany < money::Money() || l.arany > szaz)
            outside(l.sor, QStringLiteral("aránya"), percentText(l.arany));
        if (l.ecs < money::Money() || l.ecs > szaz)
            outside(l.sor, QStringLiteral("écs kulcsa"), percentText(l.ecs));
        if (l.megnevezes.size() > megnevezesHossz)
            ctx.fail(QStringLiteral("A(z) %1. sor megnevezése hosszabb %2 karakternél, a felosztás nem tárolható!")
                         .arg(l.sor)
                         .arg(megnevezesHossz));
        // The percentages are added here to check the total of 100 below.
        osszeg += l.arany;
        lines << l;
    }
    // The total must be exactly 100. For example, three lines of 33,33 add up to 99,99 and are
    // refused. A work table with no lines fails here too.
    if (osszeg != szaz)
        ctx.fail(QStringLiteral("Az összes százaléknak 100-nak kell lennie, az adatok csak akkor tárolhatók!\r\n"
                                "Jelenleg ez az érték %1")
                     .arg(percentText(osszeg)));

    // Each kind of code in one pass over the work table: the first line
    // whose code is not current.
    const ado::Dialect& d = ctx.cn.dialect();
    // Each kind of code is checked with one query over the work table. Blank codes are skipped,
    // and ordering by idmezo___ makes the failure name the first bad line, which sorOf turns back
    // into its line number.
    for (const CodeCheck& cc : kCodeChecks) {
        // The column name is taken from the work table's fields, with its own spelling, and quoted
        // by the dialect.
        const QString col = d.identifier(rs.fields().at(rs.indexOf(QLatin1String(cc.column))).name);
        const ado::Recordset bad = ctx.query(
            QStringLiteral("select c.idmezo___, c.kod from (select idmezo___, %1 as kod from %2) c "
                           "where trim(c.kod)<>'' and not exists (%3) order by c.idmezo___ limit 1")
                .arg(col, wt.name(), QLatin1String(cc.sql)));
        if (bad.recordCount() > 0)
            ctx.fail(QStringLiteral("A(z) %1. sor %2 (%3) nem létezik vagy nem érvényes, a felosztás nem tárolható!")
                         .arg(sorOf.value(bad.value(0).toLongLong()))
                         .arg(QString::fromUtf8(cc.what), textOf(bad.value(1))));
    }

    // The checked lines in one insert ... select, in the work table's order.
    QStringList col;
    for (int i : at)
        col << d.identifier(rs.fields().at(i).name);
    // A blank code is stored as NULL rather than as spaces.
    const auto orNull = [](const QString& c) {
        return QStringLiteral("case when trim(%1)='' then null else %1 end").arg(c);
    };
    // Deleting the old lines and inserting the new ones happens while the asset row is still
    // locked from the start.
    ctx.exec(QStringLiteral("delete from t_feloszt where torzs_id=?"), ado::positional({id}));
    // A kezelo of 0 is stored as a NULL typed as a long long.
    const QVariant kezeloValue = kezelo != 0 ? QVariant(kezelo) : QVariant(QMetaType(QMetaType::LongLong));
    // In the insert, %8 is the work table and %9 the timestamp. arany and ecskulcs fall back to 0,
    // as the checks above did for NULL.
    const int stored = ctx.exec(
        QStringLiteral("insert into t_feloszt (torzs_id, arany, megnevezes, ecskulcs, ktg_fsz, ktg_nem, szervezet, "
                       "munkaszam, kezelo_id, rogzitve) "
                       "select cast(? as integer), coalesce(%1, 0), %2, coalesce(%3, 0), %4, %5, %6, %7, cast(? as integer), "
                       "%9 "
                       "from %8 order by idmezo___")
            .arg(col[0], orNull(col[1]), col[2], orNull(col[3]), orNull(col[4]), orNull(col[5]), orNull(col[6]),
                 wt.name(), ctx.cn.dialect().currentTimestamp()),
        ado::positional({id, kezeloValue}));
    // The insert must store as many rows as were checked; a different count ends the call with
    // ctx.fail.
    if (stored != lines.size())
        ctx.fail(QStringLiteral("A felosztás sorai nem tárolhatók (t_feloszt)!"));
    // The work table is dropped only after the lines are stored.
    wt.drop();
    return {};
}

} // namespace

void registerRegisterViewProcedures()
{
    // The lists read the open year and the balances in one snapshot.
    registerProcedure({QStringLiteral("T_Vidrollek"), {}, vidrollek, ProcAccess::ReadsOnly});
    // The parameter names here are the ones the procedure reads through ctx.
    registerProcedure({QStringLiteral("t_vidrol_karton"),
                       {QStringLiteral("id"), QStringLiteral("leltsz"), QStringLiteral("track"),
                        QStringLiteral("osszevont"), QStringLiteral("aktev")},
                       vidrolKarton, ProcAccess::ReadsOnly});
    registerProcedure({QStringLiteral("t_felosztando"), {QStringLiteral("id")}, felosztando, ProcAccess::ReadsOnly});
    // This is registered without ReadsOnly, because it locks the asset, deletes and inserts.
    registerProcedure({QStringLiteral("T_feloszt_felir"),
                       {QStringLiteral("table"), QStringLiteral("id"), QStringLiteral("kezelo")},
                       felosztFelir});
    // The reversal procedure is registered together with these views.
    registerRegisterStornoProcedure();
}

VIDROL_REGISTER_PROCEDURES(registerRegisterViewProcedures);

} // namespace server
