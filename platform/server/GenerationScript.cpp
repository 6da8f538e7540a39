// The schema part of the generation script, made at build time for each
// engine from the same declarations createSchema uses.

#include "GenerationScript.h"

#include "OpeningBalances.h"
#include "Schema.h"
#include "SchemaTables.h"
#include "YearCatchUp.h"

#include "../ado/Dialect.h"

#include <QDate>
#include <QDateTime>

namespace server::script {

namespace {

// Every line the script writes ends with this, and withCrLf brings other text to the same ending.
const QString kCrLf = QStringLiteral("\r\n");

// Turns one basic row's value into SQL text. Integers are written as bare numbers and dates and
// times are quoted in ISO form. Anything else is quoted text with each single quote doubled, so
// it's becomes 'it''s'.
QString literal(const QVariant& v, const ado::Dialect& dialect)
{
    // Checked before the null test, so the marker type is rendered as the dialect's year of its
    // current date instead of falling into the text branch.
    if (v.metaType() == QMetaType::fromType<CurrentYear>())
        return dialect.yearOf(dialect.currentDate());
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return QString::number(v.toLongLong());
    case QMetaType::QDate:
        return QStringLiteral("'%1'").arg(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return QStringLiteral("'%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        break;
    }
    QString text = v.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

void batch(QString& out, const QString& statement)
{
    // The statement must fit on one line, because the runner reads the script line by line; the GO
    // line after it closes its batch.
    out += statement + kCrLf + QStringLiteral("GO") + kCrLf;
}

// A trigger's statement (a trigger, a trigger function) holds no word the
// runner starts a batch by, or "insert" alone: a comment line before it
// starts the batch, under the runner's text of the integrity steps.
void trigger(QString& out, const QString& table, const QString& what, const QString& statement)
{
    // For table "t_param", the head contains "alter table" and none of "create" or "drop
    // constraint", so lineRule gives Alter. A table name or text holding "create" and "table"
    // would give Table first, and it is refused here.
    const QString head = QStringLiteral("/* alter table %1: %2 */").arg(table, what);
    if (lineRule(head) != LineRule::Alter)
        throw ado::Error(QStringLiteral("A generáló script sora nem indít kötegelt parancsot: %1").arg(head),
                         QStringLiteral("server::script"));
    out += head + kCrLf;
    batch(out, statement);
}

// The folding function, where the database keeps it, before the indexes
// on it; under the runner's text of the stored procedures.
void folding(QString& out, const ado::Dialect& dialect)
{
    // An empty statement means the dialect keeps no folding function, and the script gets nothing
    // for it.
    const QString statement = dialect.foldingStatement();
    if (statement.isEmpty())
        return;
    const QString head =
        QStringLiteral("/* create proc %1: a betűk kisbetűsítése */").arg(QLatin1String(dialect.foldingName()));
    // The head must reach the Procedure rule. A folding name containing "table", "index" or "alter
    // table" would be caught by an earlier rule and refused.
    if (lineRule(head) != LineRule::Procedure)
        throw ado::Error(QStringLiteral("A generáló script sora nem indít kötegelt parancsot: %1").arg(head),
                         QStringLiteral("server::script"));
    out += head + kCrLf;
    batch(out, statement);
}

// Writes an insert that runs alone: no GO follows it.
void single(QString& out, const QString& statement)
{
    // A value that looked like a batch keyword would swallow the lines
    // after it up to the next GO.
    if (lineRule(statement) != LineRule::Insert)
        throw ado::Error(QStringLiteral("A generáló script sora nem önálló beszúrásként futna: %1").arg(statement),
                         QStringLiteral("server::script"));
    out += statement + kCrLf;
}

} // namespace

// The rules are tried in this order, so a line is classed by the first one that matches. An insert
// whose text value holds "create" and "table" is classed Table, and single refuses it.
LineRule lineRule(const QString& line)
{
    const auto has = [&](const char* word) { return line.contains(QLatin1String(word), Qt::CaseInsensitive); };
    if (has("CREATE") && has("TABLE"))
        return LineRule::Table;
    if (has("CREATE") && has("INDEX"))
        return LineRule::Index;
    // A line dropping a constraint falls through to the later rules and, with no other keyword, is
    // passed over.
    if (has("ALTER TABLE") && !has("DROP CONSTRAINT"))
        return LineRule::Alter;
    if (has("CREATE") && has("VIEW"))
        return LineRule::View;
    if (has("CREATE") && has("PROC"))
        return LineRule::Procedure;
    if (has("INSERT"))
        return LineRule::Insert;
    return LineRule::None;
}

QString engineFolder(ado::Engine e)
{
    return ado::Driver::of(e).key();
}

// Writes the folding function before any table so that indexes can use it. Each table is followed
// by its own indexes. All triggers come after every table exists, then the basic rows, then the
// schema version row last.
QString rendered(ado::Engine e)
{
    const ado::Dialect& dialect = ado::Dialect::of(e);
    QString out;
    out += QStringLiteral("-- Az adatbázis szerkezete (%1. verzió) és alapadatai, %2").arg(schemaVersion()).arg(dialect.name()) + kCrLf;
    folding(out, dialect);
    for (const schema::Table& t : schema::tables()) {
        batch(out, schema::createTableStatement(t, dialect));
        for (const schema::Index& ix : t.indexes)
            batch(out, schema::createIndexStatement(t, ix, dialect));
    }
    for (const schema::Table& t : schema::tables())
        for (const QString& statement : schema::guardStatements(t, e))
            trigger(out, t.name, QStringLiteral("az összegek őre"), statement);
    // Both kinds of t_param trigger go under the same comment-line rule as the amount guards.
    for (const QString& statement : opening::closingTriggerStatements(e))
        trigger(out, QStringLiteral("t_param"), QStringLiteral("a nyitó egyenlegek az év zárásakor"), statement);
    for (const QString& statement : catchup::closingGuardStatements(e))
        trigger(out, QStringLiteral("t_param"), QStringLiteral("az év zárása az Écs pótlása előtt"), statement);
    for (const BasicRows& t : basicRows()) {
        // The column list is built once per table and shared by each of its rows.
        const QString head = QStringLiteral("insert into %1 (%2) values ").arg(t.table, t.columns.join(QStringLiteral(", ")));
        for (const QVariantList& row : t.rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << literal(v, dialect);
            single(out, head + u'(' + values.join(QStringLiteral(", ")) + u')');
        }
    }
    // The update time is the dialect's current-timestamp text, not a value fixed when the script
    // is built.
    single(out, QStringLiteral("insert into x_schemaver (verzio, frissitve) values (%1, %2)")
                    .arg(schemaVersion())
                    .arg(dialect.currentTimestamp()));
    return out;
}

// Pairs are turned into LF first so that they are not doubled. Lone CRs follow, then every LF
// becomes CR LF: "a\r\nb\rc\n" gives "a\r\nb\r\nc\r\n".
QString withCrLf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), kCrLf);
    return t;
}

} // namespace server::script
