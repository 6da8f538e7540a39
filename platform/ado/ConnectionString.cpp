// The connection string: its keywords, the provider properties read and
// written by name, and the string the open connection reports.

#include "ConnectionImpl.h"

namespace ado {

namespace {

// Returns the value unchanged unless it holds ';', starts with a quote or has blanks at either
// end. Otherwise it is wrapped in double quotes, with each inner '"' doubled so that parse reads
// it back. For example, `a;b` becomes `"a;b"`, and `"x` becomes `"""x"`.
QString quoteValue(const QString& v)
{
    if (!v.contains(u';') && !v.startsWith(u'"') && !v.startsWith(u'\'') && v.trimmed() == v)
        return v;
    QString q = v;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

namespace detail {

// Reads key=value pairs up to each ';'. Keys are compared without regard to letter case. A later
// pair with the same key overwrites an earlier one. A quoted value may hold ';', and a doubled
// quote inside it stands for one quote. For example, `Provider=sqlite; Data Source="a;b"` yields
// provider `sqlite` and data source `a;b`.
ConnProps ConnProps::parse(const QString& cs)
{
    ConnProps p;
    qsizetype i = 0;
    const qsizetype n = cs.size();
    while (i < n) {
        const qsizetype eq = cs.indexOf(u'=', i);
        if (eq < 0) {
            // A tail without '=' is accepted only when it is blank or a single ';'.
            if (!cs.mid(i).trimmed().isEmpty() && cs.mid(i).trimmed() != u";")
                throw Error(QStringLiteral("Hibás kapcsolati leírás: a(z) \"%1\" részből hiányzik az egyenlőségjel.")
                                .arg(cs.mid(i).trimmed()),
                            kConnectionSource);
            break;
        }
        // Removing ';' lets a leading or doubled separator pass, so `;Provider` is read as the key
        // `Provider`.
        const QString key = cs.mid(i, eq - i).simplified().remove(u';');
        i = eq + 1;
        while (i < n && cs.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && (cs.at(i) == u'"' || cs.at(i) == u'\'')) {
            const QChar quote = cs.at(i++);
            while (i < n) {
                if (cs.at(i) == quote) {
                    if (i + 1 < n && cs.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += cs.at(i++);
            }
            // Anything between the closing quote and the next ';' is dropped.
            while (i < n && cs.at(i) != u';')
                ++i;
        } else {
            const qsizetype semi = cs.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = cs.mid(i, end - i).trimmed();
            i = end;
        }
        if (i < n && cs.at(i) == u';')
            ++i;
        const QString k = key.toLower();
        if (k == u"provider")
            p.provider = value;
        else if (k == u"data source")
            p.dataSource = value;
        else if (k == u"initial catalog")
            p.catalog = value;
        else if (k == u"user id")
            p.user = value;
        else if (k == u"password")
            p.password = value;
        // Other keywords are the provider's business and ignored here.
    }
    return p;
}

// The password is never written out. Provider, Data Source and Initial Catalog appear even when
// empty, while User ID appears only when it is set.
QString ConnProps::format() const
{
    QString s = QStringLiteral("Provider=%1;Data Source=%2;Initial Catalog=%3")
                    .arg(quoteValue(provider), quoteValue(dataSource), quoteValue(catalog));
    if (!user.isEmpty())
        s += QStringLiteral(";User ID=") + quoteValue(user);
    return s;
}

} // namespace detail

void Connection::setConnectionString(const QString& cs)
{
    // The string can only be changed while the connection is closed. A parse error throws before
    // assignment, so the old properties stay as they were.
    d->requireClosed("a kapcsolati leírás");
    d->props = detail::ConnProps::parse(cs);
}

QString Connection::connectionString() const
{
    return d->props.format();
}

QVariant Connection::providerProperty(const QString& name) const
{
    const QString k = name.simplified().toLower();
    if (k == u"data source")
        return d->props.dataSource;
    if (k == u"initial catalog")
        return d->props.catalog;
    if (k == u"user id")
        return d->props.user;
    // Reads back as empty; only passwordForServerTools returns the stored password.
    if (k == u"password")
        return QString();
    if (k == u"provider")
        return d->props.provider;
    throw Error(QStringLiteral("Ismeretlen kapcsolati tulajdonság: %1").arg(name), kConnectionSource);
}

void Connection::setProviderProperty(const QString& name, const QVariant& value)
{
    const QString k = name.simplified().toLower();
    QString* target = nullptr;
    if (k == u"data source")
        target = &d->props.dataSource;
    else if (k == u"initial catalog")
        target = &d->props.catalog;
    else if (k == u"user id")
        target = &d->props.user;
    else if (k == u"password")
        target = &d->props.password;
    else if (k == u"provider")
        target = &d->props.provider;
    else
        throw Error(QStringLiteral("Ismeretlen kapcsolati tulajdonság: %1").arg(name), kConnectionSource);
    // An unknown name throws before the closed check, so on an open connection it is reported as
    // unknown rather than as open.
    d->requireClosed("a kapcsolati tulajdonság");
    *target = value.toString();
}

QString Connection::passwordForServerTools() const
{
    return d->props.password;
}

QString Connection::databaseName() const
{
    // An empty catalog, or `master` in any letter case, is reported as `master`; any other catalog
    // is returned trimmed.
    return detail::isMasterName(d->props.catalog.trimmed()) ? QStringLiteral("master") : d->props.catalog.trimmed();
}

QString Connection::dataSource() const
{
    return d->props.dataSource;
}

bool Connection::isMaster() const
{
    return detail::isMasterName(d->props.catalog.trimmed());
}

} // namespace ado
