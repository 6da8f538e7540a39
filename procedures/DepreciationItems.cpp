// Writing the run's depreciation items: one insert ... select over the
// amounts (on PostgreSQL carried by that statement as arrays, on SQLite
// read from a work table filled by multi-row prepared inserts), so the cost
// grows linearly with the number of assets.

#include "DepreciationItems.h"

#include "Register.h"

#include "platform/ado/Dialect.h"
#include "platform/ado/Statement.h"
#include "platform/money/Money.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

#include <memory>

namespace server::depreciation {

namespace {

using reg::dbDate;

// Fillér as exact decimal text ("1234.50", "-0.05").
QString amountText(qint64 filler)
{
    return money::Money::fromFiller(filler).toString();
}

// Rows per insert into the work table: SQLite compiles a many-row values
// list slowly (a statement of 1 000 rows took longer than the run of 1 000
// assets), while a few dozen rows save most of the single-row executes.
constexpr int kBatch = 50;

QString batchInsert(int n)
{
    QString values;
    values.reserve(n * 10);
    for (int i = 0; i < n; ++i)
        values += i > 0 ? QStringLiteral(",(?,?,?,?)") : QStringLiteral("(?,?,?,?)");
    return QStringLiteral("insert into ecs_tetelek (utolso_id, ecs, ecsado, ecsegyeb) values ") + values;
}

// SQLite: the amounts go to a temporary work table of the connection in
// batches of multi-row prepared inserts, read back by the posting.
void fillWorkTable(ProcContext& ctx, const std::vector<Posting>& postings)
{
    ctx.exec(QStringLiteral("create temporary table ecs_tetelek (utolso_id bigint, ecs numeric(18,2), "
                            "ecsado numeric(18,2), ecsegyeb numeric(18,2))"));
    std::unique_ptr<ado::Statement> full;
    size_t at = 0;
    while (at < postings.size()) {
        const int n = int(qMin<size_t>(kBatch, postings.size() - at));
        std::unique_ptr<ado::Statement> rest;
        ado::Statement* st = nullptr;
        if (n == kBatch) {
            if (!full)
                full = std::make_unique<ado::Statement>(ctx.cn, batchInsert(kBatch));
            st = full.get();
        } else {
            rest = std::make_unique<ado::Statement>(ctx.cn, batchInsert(n));
            st = rest.get();
        }
        ado::Params params;
        params.reserve(n * 4);
        for (int i = 0; i < n; ++i) {
            const Posting& p = postings[at + i];
            params << ado::Param{QString(), p.utolsoId} << ado::Param{QString(), amountValue(p.ecs)}
                   << ado::Param{QString(), amountValue(p.ecsado)} << ado::Param{QString(), amountValue(p.ecsegyeb)};
        }
        st->exec(params);
        at += size_t(n);
    }
}

// PostgreSQL: the amounts travel as four array texts ("{1,2,...}"), the
// latest item ids and the amounts in exact decimal text, unnested by the
// posting itself: one statement and four bound values whatever the number
// of assets.
ado::Params arrayParams(const std::vector<Posting>& postings)
{
    QString ids, ecs, ecsado, ecsegyeb;
    ids.reserve(qsizetype(postings.size()) * 9 + 2);
    for (QString* s : {&ecs, &ecsado, &ecsegyeb})
        s->reserve(qsizetype(postings.size()) * 8 + 2);
    for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
        *s += u'{';
    for (size_t i = 0; i < postings.size(); ++i) {
        const Posting& p = postings[i];
        if (i > 0)
            for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
                *s += u',';
        ids += QString::number(p.utolsoId);
        ecs += amountText(p.ecs);
        ecsado += amountText(p.ecsado);
        ecsegyeb += amountText(p.ecsegyeb);
    }
    for (QString* s : {&ids, &ecs, &ecsado, &ecsegyeb})
        *s += u'}';
    return ado::positional({ids, ecs, ecsado, ecsegyeb});
}

} // namespace

const QStringList& attributeColumns()
{
    static const QStringList cols = [] {
        static const QStringList notCarried{
            QStringLiteral("menny"),      QStringLiteral("brutto"),        QStringLiteral("brutto_egyeb"),
            QStringLiteral("fejltart"),   QStringLiteral("fck_tamogatas"), QStringLiteral("ecs"),
            QStringLiteral("ecsado"),     QStringLiteral("ecsegyeb"),      QStringLiteral("fsz_esz"),
            QStringLiteral("ecs_esz"),    QStringLiteral("megjegyzes"),    QStringLiteral("termek"),
            QStringLiteral("termek_id"),  QStringLiteral("raktar0"),       QStringLiteral("menny0"),
            QStringLiteral("rogzitve"),   QStringLiteral("storno_kezelo_id"), QStringLiteral("storno_idopont")};
        QStringList out;
        const schema::Table* t = schema::table(QStringLiteral("t_forgalom"));
        for (int i = 10; t && i < t->columns.size(); ++i)
            if (!notCarried.contains(t->columns[i].name, Qt::CaseInsensitive))
                out << t->columns[i].name.toLower();
        return out;
    }();
    return cols;
}

QVariant amountValue(qint64 filler)
{
    if (filler % 100 == 0)
        return QVariant(filler / 100);
    return QVariant(amountText(filler));
}

void postRunItems(ProcContext& ctx, const std::vector<Posting>& postings, const QDate& datum, qint64 bizsz,
                  qint64 kezelo)
{
    const bool server = !ctx.cn.driver().isEmbedded();
    // The select list's values first, then the arrays of the from clause.
    ado::Params params = ado::positional({ecsMn(), dbDate(datum), QStringLiteral("Écs %1").arg(bizsz), bizsz, kezelo});
    QString amounts;
    if (server) {
        params += arrayParams(postings);
        amounts = QStringLiteral("unnest(cast(? as bigint[]), cast(? as numeric[]), cast(? as numeric[]), "
                                 "cast(? as numeric[])) as v(utolso_id, ecs, ecsado, ecsegyeb) "
                                 "cross join t_forgalom f where f.id=v.utolso_id");
    } else {
        fillWorkTable(ctx, postings);
        amounts = QStringLiteral("ecs_tetelek v cross join t_forgalom f where f.id=v.utolso_id");
    }

    QStringList fromLast;
    for (const QString& c : attributeColumns())
        fromLast << QStringLiteral("f.") + c;
    // "cross join" keeps SQLite reading the work table first.
    const int posted = ctx.exec(
        QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno, bizsz, leltsz, nev, bbizsz, kezelo_id, "
                       "%1, ecs, ecsado, ecsegyeb, ecs_esz, rogzitve) "
                       "select f.torzs_id, ?, ?, 1, ?, f.leltsz, f.nev, ?, ?, %2, v.ecs, v.ecsado, v.ecsegyeb, f.ktgfsz, "
                       "%4 from %3")
            .arg(attributeColumns().join(QStringLiteral(", ")), fromLast.join(QStringLiteral(", ")), amounts,
                 ctx.cn.dialect().currentTimestamp()),
        params);
    if (posted != qint64(postings.size()))
        ctx.fail(QStringLiteral("Az Écs tételei nem könyvelhetők (t_forgalom)!"));
    if (!server)
        ctx.exec(QStringLiteral("drop table ecs_tetelek"));
}

} // namespace server::depreciation
