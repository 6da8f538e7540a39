// The asset card: the arguments its options and boxes send, its columns by
// field type, the reversal of the last row, printing.

#include "ViewsFixture.h"

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/Dalvkarton.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ListaNyomtato.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

using namespace viewstest;

namespace {

const QList<ado::FieldInfo> kMezok = {
    field("idd", ado::adInteger, 4),     field("datum", ado::adDBDate, 10), field("mn", ado::adVarChar, 2),
    field("bizsz", ado::adChar, 12),     field("brutto", ado::adNumeric, 19), field("ido", ado::adDBTimeStamp, 19),
    field("unicode", 202, 20),           field("ecs", ado::adDouble, 8),
};

QVariantList tetel(const QVariant& idd, const QString& mn, qlonglong brutto)
{
    return {idd, QDate(2024, 2, 1), mn, "B-1", brutto, QDateTime(QDate(2024, 2, 1), QTime(10, 0)), "x", 1.5};
}

class DalvkartonTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Switching to the Hungarian locale makes the group separator differ from the C locale's.
        // computeLocaleCharacters must follow setDefault so the module picks up the new
        // characters, and TearDown undoes both steps in the same order.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::computeLocaleCharacters();
        // The third row (idd 12345) is the last grid row, so it is the row the reversal cases
        // target.
        sorok = {tetel(1, "00", 1500000), tetel(2, "99", 0), tetel(12345, "50", -250000)};
        // The lambda reads sorok through this, so rows edited inside a test reach the next
        // betoltes. The card shows the second of the two recordsets, giving a header plus three
        // rows.
        standIns->set("t_vidrol_karton", [this](const ado::Params&) {
            return QList<ado::Recordset>{ado::Recordset(), ado::Recordset(kMezok, sorok)};
        });
        // A non-empty stornoHiba makes the procedure throw ado::Error with code 50000, as a server
        // refusal would; otherwise it returns no recordsets.
        standIns->set("T_Tetel_STorno", [this](const ado::Params&) -> QList<ado::Recordset> {
            if (!stornoHiba.isEmpty())
                throw ado::Error(stornoHiba, "T_Tetel_STorno", 50000);
            return {};
        });
        card = new Dalvkarton;
        // The label holds "1", the locale group separator and "234", yet the expected first
        // argument is 1234. The card therefore strips locale separators, while the spaces around "
        // L-7 " are passed on untrimmed.
        card->findChild<QLabel*>("Lb_Id")->setText("1" + QLocale().groupSeparator() + "234");
        card->findChild<QLabel*>("Lb_Leltsz")->setText(" L-7 ");
        g = card->findChild<flexgrid::FlexGrid*>("Grd1");
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ModVidroldll::computeLocaleCharacters();
        ViewsTest::TearDown();
    }
    // The search runs backwards so the latest matching call wins, and names compare
    // case-insensitively. It returns an empty list when the procedure was never called.
    QVariantList utolsoHivas(const QString& name)
    {
        for (int i = standIns->calls.size() - 1; i >= 0; --i)
            if (standIns->calls[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return standIns->calls[i].second;
        return {};
    }
    int hivasok(const QString& name)
    {
        int n = 0;
        for (const auto& c : standIns->calls)
            n += c.first.compare(name, Qt::CaseInsensitive) == 0;
        return n;
    }
    // The current row must be set before Ctrl+Delete, because the card acts on the current row
    // when that key arrives.
    void ctrlDel(int row)
    {
        g->setRow(row);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    }

    QList<QVariantList> sorok;
    QString stornoHiba;
    // QPointer becomes null if the card is deleted elsewhere.
    QPointer<Dalvkarton> card;
    flexgrid::FlexGrid* g = nullptr;
};

// The first load sends option "1" and "n" for both boxes. Each click then causes exactly one
// reload. Option1_0/1/2 give "1"/"2"/"3", and Ch1_0 and Ch1_1 give the fourth and fifth arguments
// as "i"/"n". The second Ch1_0 click turns it back to "n".
TEST_P(DalvkartonTest, OptionsAndBoxesGiveTheArguments)
{
    card->betoltes();
    EXPECT_EQ(utolsoHivas("t_vidrol_karton"), (QVariantList{1234, " L-7 ", "1", "n", "n"}));
    struct Case {
        const char* control;
        QVariantList args;
    };
    const QList<Case> cases = {
        {"Option1_1", {1234, " L-7 ", "2", "n", "n"}}, {"Option1_2", {1234, " L-7 ", "3", "n", "n"}},
        {"Ch1_0", {1234, " L-7 ", "3", "i", "n"}},     {"Ch1_1", {1234, " L-7 ", "3", "i", "i"}},
        {"Option1_0", {1234, " L-7 ", "1", "i", "i"}}, {"Ch1_0", {1234, " L-7 ", "1", "n", "i"}},
    };
    for (const Case& c : cases) {
        const int before = hivasok("t_vidrol_karton");
        card->findChild<QAbstractButton*>(c.control)->click();
        EXPECT_EQ(hivasok("t_vidrol_karton"), before + 1) << c.control;
        EXPECT_EQ(utolsoHivas("t_vidrol_karton"), c.args) << c.control;
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

// Descriptor index 3 is the type, 4 the length and 9 the format, and index 1 must be 0. Integer,
// numeric, double and type 202 all become "n", 13, "#,0". Date and timestamp both become "d", 10.
// Char fields keep their sizes 2 and 12.
TEST_P(DalvkartonTest, ColumnsFollowTheFieldTypes)
{
    card->betoltes();
    ASSERT_NE(card->gx(), nullptr);
    const auto& l = card->gx()->oszlopLeirok();
    struct Case {
        int col;
        QString tipus;
        int hossz;
        QString forma;
    };
    const QList<Case> cases = {{0, "n", 13, "#,0"}, {1, "d", 10, ""}, {2, "s", 2, ""}, {3, "s", 12, ""},
                               {4, "n", 13, "#,0"}, {5, "d", 10, ""}, {6, "n", 13, "#,0"}, {7, "n", 13, "#,0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(l[c.col][3].toString(), c.tipus) << c.col;
        EXPECT_EQ(l[c.col][4].toInt(), c.hossz) << c.col;
        EXPECT_EQ(l[c.col][9].toString(), c.forma) << c.col;
        EXPECT_EQ(l[c.col][1].toInt(), 0) << c.col;
        // Grid row 0 is the header and carries the field names in kMezok order.
        EXPECT_EQ(g->TextMatrix(0, c.col), kMezok[c.col].name);
    }
    const QString sep = QLocale().groupSeparator();
    // Grid row 3 is the third data row, so idd 12345 shows as "12", separator, "345". A negative
    // amount keeps its minus sign before the grouped digits.
    EXPECT_EQ(g->TextMatrix(3, 0), "12" + sep + "345");
    EXPECT_EQ(g->TextMatrix(1, 4), "1" + sep + "500" + sep + "000");
    EXPECT_EQ(g->TextMatrix(3, 4), "-250" + sep + "000");
    EXPECT_EQ(g->TextMatrix(1, 1), "2024.02.01");
    // A header click does not sort: the last row stays the latest item.
    EXPECT_FALSE(card->gx()->RendezettsegValtozhat);
    EXPECT_FALSE(card->gx()->Modosithato);
    EXPECT_TRUE(card->gx()->LehetTorolniSort);
}

TEST_P(DalvkartonTest, ReversalOfTheLastRow)
{
    struct Case {
        const char* what;
        // Row 0 means the last data row, which is grid row 3 because row 0 is the header.
        int row;                 // 0: the last
        QVariant lastIdd;
        QMessageBox::StandardButton answer;
        QString refusal;
        bool asked, sent, removed;
        QString box;
    };
    const QString refusal = "Az Écs elszámolás tételét az Utolsó Écs elszámolás Storno vonja vissza!";
    const QList<Case> cases = {
        {"not the last row", 2, 12345, QMessageBox::Yes, "", false, false, false, ""},
        {"idd 0", 0, 0, QMessageBox::Yes, "", false, false, false, ""},
        {"idd empty", 0, QVariant(), QMessageBox::Yes, "", false, false, false, ""},
        {"answered No", 0, 12345, QMessageBox::No, "", true, false, false, ""},
        {"answered Yes", 0, 12345, QMessageBox::Yes, "", true, true, true, ""},
        {"server refuses", 0, 12345, QMessageBox::Yes, refusal, true, true, false, "Hiba! | " + refusal},
    };
    for (const Case& c : cases) {
        // Clearing calls and boxes makes the counts per case. The single t_vidrol_karton call
        // checked at the end is therefore this case's own load.
        sorok.last()[0] = c.lastIdd;
        stornoHiba = c.refusal;
        standIns->calls.clear();
        boxes.clear();
        card->betoltes();
        ASSERT_EQ(g->Rows(), 4) << c.what;
        // The answer is queued before the key press because the confirmation box appears during
        // the press.
        if (c.asked)
            boxes.answer(c.answer);
        // Only the last row with a non-zero, non-empty idd asks. "No" sends nothing. "Yes" sends
        // the idd and kezelo, and the row is removed only when the server accepts.
        ctrlDel(c.row == 0 ? 3 : c.row);
        QStringList vart;
        if (c.asked)
            vart << "Megerősítés | Biztos, hogy stornírozni akarja az utolsó állomány változást?";
        if (!c.box.isEmpty())
            vart << c.box;
        EXPECT_EQ(texts(), vart) << c.what;
        EXPECT_EQ(hivasok("T_Tetel_STorno"), c.sent ? 1 : 0) << c.what;
        if (c.sent) {
            EXPECT_EQ(utolsoHivas("T_Tetel_STorno"), (QVariantList{12345, kezelo})) << c.what;
        }
        EXPECT_EQ(g->Rows(), c.removed ? 3 : 4) << c.what;
        // The card does not reload after a reversal.
        EXPECT_EQ(hivasok("t_vidrol_karton"), 1) << c.what;
    }
}

TEST_P(DalvkartonTest, PrintHandsTheLastResultAndTheCompanyName)
{
    struct Hivas {
        QString file;
        int rows = -1;
        reports::ParameterArray pairs;
    };
    // A shared_ptr keeps the record list alive independently of the printer object the card
    // creates and destroys.
    auto latott = std::make_shared<QList<Hivas>>();
    class Proba : public reports::ListaNyomtato {
    public:
        explicit Proba(std::shared_ptr<QList<Hivas>> l) : l_(std::move(l)) {}
        void setNyelv(const QString&) override {}
        void setConnection(ado::Connection*) override {}
        void setKezeloid(qint16) override {}
        void setKimenet(int) override {}
        void setFejlecLablec(bool) override {}
        // Only Nyomtatas records anything: the report file, the recordset's row count and the
        // parameter pairs. The setters do nothing.
        void Nyomtatas(ado::Recordset& rs, const QString& file, const reports::ParameterArray& pairs, const QStringList&,
                       int) override
        {
            l_->append({file, rs.recordCount(), pairs});
        }

    private:
        std::shared_ptr<QList<Hivas>> l_;
    };
    reports::setFactory([latott] { return std::make_unique<Proba>(latott); });
    ModVidroldll::setKonyvtarUtvonal(testdb::sourceDir());
    card->betoltes();
    card->findChild<QAbstractButton*>("Command1")->click();
    // The factory and library path are reset before any ASSERT, so a failing assertion cannot
    // leave them set for later tests.
    reports::setFactory({});
    ModVidroldll::setKonyvtarUtvonal(QString());
    ASSERT_EQ(latott->size(), 1);
    EXPECT_TRUE((*latott)[0].file.endsWith("T_Vidrol_karton.rpt")) << (*latott)[0].file.toStdString();
    // Three rows means the printer got the last loaded result. Pair 1 carries the placeholder and
    // pair 2 the fixture's company name.
    EXPECT_EQ((*latott)[0].rows, 3);
    EXPECT_EQ((*latott)[0].pairs[1][1], "{Vallalatnev}");
    EXPECT_EQ((*latott)[0].pairs[2][1], "Próba Kft.");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

// Each TEST_P needs an instantiation, and this macro supplies it.
VIDROL_ENGINES(DalvkartonTest);

} // namespace
