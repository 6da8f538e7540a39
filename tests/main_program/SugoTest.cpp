// The help command and the shipped help document.

#include "Scripted.h"

#include "main_program/Sugo.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestDb.h"

namespace {

class SugoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        Vidrol::setProgramMappa(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Doksi"));
        Vidrol::SugoMegnyito m;
        m.asztali = [this](const QString& f) {
            asztaliFajl = f;
            return asztaliSiker;
        };
        m.szovegszerkeszto = [this] { return szerkeszto; };
        m.indit = [this](const QString& p, const QStringList& a, QString* hiba) {
            inditott = p;
            argumentumok = a;
            if (!inditasSiker && hiba)
                *hiba = QStringLiteral("A program nem indult el.");
            return inditasSiker;
        };
        Vidrol::setSugoMegnyito(m);
    }
    void TearDown() override
    {
        Vidrol::setSugoMegnyito({});
        scripted::reset();
    }
    void dokumentum()
    {
        QFile f(Vidrol::sugoFajl());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 }");
    }

    QTemporaryDir dir;
    ui::ScriptedResponder boxes;
    bool asztaliSiker = true;
    bool inditasSiker = true;
    QString szerkeszto;
    QString asztaliFajl;
    QString inditott;
    QStringList argumentumok;
};

TEST_F(SugoTest, MissingDocumentIsNamed)
{
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Nem található a súgó fájl:") + dir.filePath(QStringLiteral("Doksi/WinVidrol.Doc")));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(asztaliFajl.isEmpty());
}

TEST_F(SugoTest, DesktopProgramOpensTheDocument)
{
    dokumentum();
    Vidrol::sugo(nullptr);
    EXPECT_EQ(asztaliFajl, Vidrol::sugoFajl());
    EXPECT_TRUE(inditott.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SugoTest, WordProcessorGetsThePathAsOneArgument)
{
    // A folder with a blank: the path stays one argument, no shell involved.
    Vidrol::setProgramMappa(dir.filePath(QStringLiteral("a b")));
    QDir(dir.path()).mkpath(QStringLiteral("a b/Doksi"));
    dokumentum();
    asztaliSiker = false;
    szerkeszto = QStringLiteral("/usr/bin/libreoffice");
    Vidrol::sugo(nullptr);
    EXPECT_EQ(inditott, szerkeszto);
    EXPECT_EQ(argumentumok, QStringList{Vidrol::sugoFajl()});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SugoTest, NothingToOpenItWith)
{
    dokumentum();
    asztaliSiker = false;
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Az indítás sikertelen volt!\n")));

    boxes.clear();
    szerkeszto = QStringLiteral("/usr/bin/abiword");
    inditasSiker = false;
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Az indítás sikertelen volt!\nA program nem indult el."));
}

// The shipped guide is RTF (Writer and Word open it) and covers the menus.
TEST(SugoDokumentumTest, ShippedGuideIsAWholeRtfDocument)
{
    QFile f(testdb::sourceDir() + QStringLiteral("/Doksi/WinVidrol.Doc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    int melyseg = 0;
    bool nullaElott = false;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++melyseg;
        if (rtf[i] == '}' && --melyseg == 0 && i != rtf.trimmed().size() - 1)
            nullaElott = true;
    }
    EXPECT_EQ(melyseg, 0);
    EXPECT_FALSE(nullaElott);
    // Plain ASCII: every accent is an escape.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128);
    // Unicode escapes, each followed by its Central European code page byte.
    for (const char* cim : {"Minden adat t\\u246\\'f6rl\\u233\\'e9se", "Ment\\u233\\'e9s/visszat\\u246\\'f6lt\\u233\\'e9s",
                            "Bejelentkez\\u233\\'e9s", "Kezel\\u246\\'f6i jogosults\\u225\\'e1gok"})
        EXPECT_TRUE(rtf.contains(cim)) << cim;
    EXPECT_GT(rtf.size(), 8000);
}

} // namespace
