// New databases from the template the new-database tool's way: the
// company as typed, the operator's stored hash, the failure codes.

#include "BackupFixture.h"

namespace {

using namespace backuptest;

// The new-database tool's way: as typed, with a stored hash, failure codes.
class FromTemplateTest : public BackupTest {
protected:
    QString hash()
    {
        return cn().execute(QStringLiteral("select jelszo from x_kezelok where kod = '99'")).value(0).toString();
    }
};

TEST_P(FromTemplateTest, CompanyAsTypedAndTheOperatorsHash)
{
    const QString name = uniqueName("uj");
    made << name;
    EXPECT_EQ(admin::createFromTemplate(*master, name, QStringLiteral("  Új Cég Kft.  "), QStringLiteral("Főnök"), hash()), 0);
    auto n = master->connectionTo(name);
    n->open();
    EXPECT_EQ(n->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("  Új Cég Kft.  "));
    ado::Recordset op = n->execute(QStringLiteral("select nev, kod, jelszo from x_kezelok"));
    ASSERT_EQ(op.recordCount(), 1);
    EXPECT_EQ(op.value(0).toString(), QStringLiteral("Főnök"));
    EXPECT_EQ(op.value(1).toString(), QStringLiteral("99"));
    const QByteArray pw = testdb::Database::operatorPassword().toUtf8();
    EXPECT_EQ(crypto_pwhash_str_verify(op.value(2).toString().toLatin1().constData(), pw.constData(), quint64(pw.size())), 0);
    n->close();

    // Taken: the same name in other letter case, and the reserved names.
    for (const QString& taken : {name.toUpper(), QStringLiteral("Master"), QStringLiteral("postgres"),
                                 QStringLiteral("TEMPLATE1"), QStringLiteral("t_etalondb")}) {
        EXPECT_TRUE(admin::nameTaken(*master, taken)) << taken.toStdString();
        EXPECT_THROW(admin::createFromTemplate(*master, taken, QStringLiteral("X"), QStringLiteral("Főnök"), hash()),
                     ado::Error);
    }
    EXPECT_FALSE(admin::nameTaken(*master, name + QStringLiteral("x")));
    EXPECT_THROW(admin::createFromTemplate(*master, QStringLiteral("2024ceg"), QStringLiteral("X"), QStringLiteral("F"), hash()),
                 ado::Error);
}

TEST_P(FromTemplateTest, TemplateInUseGivesCode1AndLeavesNothing)
{
    const QString name = uniqueName("uj");
    made << name;
    std::unique_ptr<ado::Connection> m = std::move(master);
    QTemporaryDir other;
    if (GetParam() == ado::Engine::PostgreSQL) {
        admin::ensureTemplate(*m);
        auto holder = m->connectionTo(QString::fromLatin1(admin::kTemplateDatabase));
        holder->open();
        EXPECT_EQ(admin::createFromTemplate(*m, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        holder->close();
        EXPECT_FALSE(admin::nameTaken(*m, name));
    } else {
        // A template file that is no database, in a data folder of its own.
        QFile t(QDir(other.path()).filePath(QStringLiteral("t_etalondb.sqlite")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray(4096, 'x'));
        t.close();
        ado::Connection om;
        om.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, other.path()));
        om.open();
        EXPECT_EQ(admin::createFromTemplate(om, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("t_etalondb.sqlite")});
    }
    master = std::move(m);
}

VIDROL_ENGINES(FromTemplateTest);

} // namespace
