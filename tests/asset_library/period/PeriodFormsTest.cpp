// The period forms as the operator meets them: labels, the enabled button,
// and every box they show, over a fresh database; then a walk through all
// four opened by name as the main program opens them, each a fixed-border
// dialog.

#include "FixedBorderCheck.h"
#include "PeriodFixture.h"

#include "asset_library/EcsSzamitas.h"
#include "asset_library/Evzaras.h"
#include "asset_library/Konverzio.h"
#include "asset_library/ModVidroldll.h"
#include "asset_library/UtEcsStorno.h"
#include "asset_library/Vidroldll.h"
#include "platform/ado/Dates.h"
#include "procedures/Conversion.h"
#include "procedures/Period.h"
#include "platform/server/Procedures.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <shapefil.h>

using namespace periodtest;

namespace {

// A missing label yields "<no NAME>" instead of a null dereference, so an expectation fails
// showing which label was absent.
QString label(QWidget* form, const char* name)
{
    auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QPushButton* button(QWidget* form)
{
    // Each form's action button is looked up by the object name "Command1"; callers dereference
    // the result without a check.
    return form->findChild<QPushButton*>("Command1");
}

// One "title | text" string per recorded box, in the order shown, so tests compare both the count
// and the order of boxes.
QStringList texts(const ui::ScriptedResponder& r)
{
    QStringList out;
    for (const ui::Message& m : r.boxes())
        out << m.title + " | " + m.text;
    return out;
}

std::string str(const QStringList& l)
{
    return l.join("\n").toStdString();
}

// A one-asset vidrol.dbf in the folder.
void writeAssetFile(const QString& folder)
{
    // The NEV text is written as the bytes encodeCp852 gives. ASSERT_NE in this void helper
    // returns only from the helper, not from the calling test. The record holds BRUTTO 3650000 and
    // both rates at 10, which the end-to-end test turns into a year of 365000.
    DBFHandle h = DBFCreate(QFile::encodeName(QDir(folder).filePath("vidrol.dbf")).constData());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "LELTSZ", FTString, 15, 0);
    DBFAddField(h, "NEV", FTString, 50, 0);
    DBFAddField(h, "BRUTTO", FTDouble, 15, 2);
    DBFAddField(h, "ECSKULCS", FTDouble, 7, 3);
    DBFAddField(h, "ADOKULCS", FTDouble, 7, 3);
    DBFWriteStringAttribute(h, 0, 0, "K-1");
    DBFWriteStringAttribute(h, 0, 1, server::period::encodeCp852("Kávéfőző").constData());
    DBFWriteDoubleAttribute(h, 0, 2, 3650000);
    DBFWriteDoubleAttribute(h, 0, 3, 10);
    DBFWriteDoubleAttribute(h, 0, 4, 10);
    DBFClose(h);
}

class PeriodFormsTest : public testdb::DbTest {
protected:
    // The library, the Register and every form share cn(). The operator id 1 set here is the
    // kezelo_id the conversion test expects.
    void SetUp() override
    {
        DbTest::SetUp();
        lib.setConnection(&cn());
        lib.setKezeloid(1);
        lib.setNyelv("HU");
        reg = std::make_unique<Register>(cn());
    }
    void TearDown() override
    {
        // Forms left over from a case are deleted first, and the Register before the base
        // teardown, so nothing holding the connection outlives it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<LibForm*>(w))
                delete w;
        reg.reset();
        DbTest::TearDown();
    }

    // The fixture of most cases: open year 2022, one asset from January.
    qint64 oneAsset()
    {
        // An invalid date leaves ecsdat null: no run yet.
        reg->setParams(2022, QDate());
        return reg->addAsset("E-1", QDate(2022, 1, 10), {{"brutto", 365000}, {"ecskulcs", 10}, {"adokulcs", 10}});
    }

    Vidroldll lib;
    std::unique_ptr<Register> reg;
    // Records each box instead of showing it. answer sets the reply to questions, and onBox runs a
    // hook as each box is recorded.
    ui::ScriptedResponder boxes;
};

TEST_P(PeriodFormsTest, RunFormShowsTheStateAndProposesTheNextMonth)
{
    struct Case {
        const char* what;
        QDate lastRun;
        int aktEv;       // 0: null
        bool movement;
        QString utelsz, utmoz, aktev;
        bool enabled;
        QDate proposed;
    };
    // aktEv 0 and an invalid lastRun are written as typed nulls below. The proposal is the end of
    // the month after the last run, or, without a run, the end of the month of the last movement.
    // For example, a run on 2022-01-15 gives 2022-02-28, and no run with a movement on 2022-01-10
    // gives 2022-01-31.
    const Case cases[] = {
        {"nothing counted", QDate(), 2022, false, "", "Nincs", "2022", false, QDate()},
        {"no open year", QDate(), 0, true, "", "2022.01.10", "Nincs", false, QDate(2022, 1, 31)},
        {"no run yet: the month of the last movement", QDate(), 2022, true, "", "2022.01.10", "2022", true,
         QDate(2022, 1, 31)},
        {"year end", QDate(2021, 12, 31), 2022, true, "2021.12.31", "2022.01.10", "2022", true, QDate(2022, 1, 31)},
        {"month end", QDate(2022, 1, 31), 2022, true, "2022.01.31", "2022.01.10", "2022", true, QDate(2022, 2, 28)},
        {"mid-month", QDate(2022, 1, 15), 2022, true, "2022.01.15", "2022.01.10", "2022", true, QDate(2022, 2, 28)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Only items are deleted between cases; each oneAsset adds another t_vidrol row named E-1.
        cn().execute("delete from t_forgalom");
        if (k.movement)
            oneAsset();
        // Typed null variants make the columns NULL rather than 0 or an empty date.
        cn().execute("update t_param set akt_ev=?, ecsdat=?",
                     ado::positional({k.aktEv ? QVariant(k.aktEv) : QVariant(QMetaType(QMetaType::Int)),
                                      k.lastRun.isValid() ? QVariant(k.lastRun) : QVariant(QMetaType(QMetaType::QDate))}));
        auto* f = new EcsSzamitas;
        f->aktivalas();
        EXPECT_EQ(label(f, "Lb_Utelsz"), k.utelsz);
        EXPECT_EQ(label(f, "Lb_Utmoz"), k.utmoz);
        EXPECT_EQ(label(f, "Lb_Aktev"), k.aktev);
        EXPECT_EQ(button(f)->isEnabled(), k.enabled);
        if (k.proposed.isValid()) {
            EXPECT_EQ(f->findChild<ui::DateEdit*>("DatVal")->date(), k.proposed);
        }
        delete f;
    }
    // No case may raise a box while activating.
    EXPECT_TRUE(boxes.boxes().isEmpty()) << str(texts(boxes));
}

TEST_P(PeriodFormsTest, RunFormRefusesDatesAndReportsTheRun)
{
    // Last run 2022-01-31; E-2 brings items dated 2022-02-05 and 2022-02-10, the latest movement.
    oneAsset();
    reg->run(QDate(2022, 1, 31));
    reg->post(reg->addAsset("E-2", QDate(2022, 2, 5), {{"brutto", 1000}}), "70", QDate(2022, 2, 10), {});
    auto* f = new EcsSzamitas;
    f->aktivalas();
    auto* dat = f->findChild<ui::DateEdit*>("DatVal");
    // Each refused date stands against that state: one lies in 2023 while 2022 is open, one falls
    // before the last run, and one falls before the last movement. The run date stays 2022-01-31
    // after all three.
    for (const QDate& d : {QDate(2023, 2, 28), QDate(2022, 1, 30), QDate(2022, 2, 9)}) {
        SCOPED_TRACE(d.toString().toStdString());
        boxes.clear();
        dat->setDate(d);
        button(f)->click();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].title, "Rossz adatok");
        EXPECT_EQ(boxes.boxes()[0].text, QString("A megadott dátumig nem számolható el Écs!"));
        EXPECT_TRUE(button(f)->isEnabled());
    }
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 1, 31));

    // The day of the last movement is allowed; the labels move on.
    boxes.clear();
    // The last movement's own day passes, and the proposal moves to 2022-03-31, the end of the
    // following month.
    dat->setDate(QDate(2022, 2, 10));
    button(f)->click();
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések 2022.02.10-ig elszámolva!"});
    EXPECT_EQ(label(f, "Lb_Utelsz"), "2022.02.10");
    EXPECT_EQ(dat->date(), QDate(2022, 3, 31));
    EXPECT_TRUE(button(f)->isEnabled());
    delete f;
}

// The run date typed with real keys as the field shows it, into the form
// as it opens, after a click and after Tab; Enter, Enter runs to that date.
// A date that reads as none is refused, not replaced by another.
TEST_P(PeriodFormsTest, RunFormTakesTheDateTypedAsShown)
{
    // Same state as the test before. Each case opens a new form, and every accepted run raises
    // ecsdat, so the dates in the table must rise from case to case.
    oneAsset();
    reg->run(QDate(2022, 1, 31));
    reg->post(reg->addAsset("E-2", QDate(2022, 2, 5), {{"brutto", 1000}}), "70", QDate(2022, 2, 10), {});
    struct Case {
        const char* how;
        const char* typed;
        QDate run;   // invalid: refused
    };
    // "2022.4.30" checks that a one-digit month is accepted and shown padded. "2022.13.45" is no
    // date: it must stay on screen as typed, with ecsdat unchanged.
    const Case cases[] = {
        {"open", "2022.02.28", QDate(2022, 2, 28)},
        {"click", "2022.03.31", QDate(2022, 3, 31)},
        {"tab", "2022.4.30", QDate(2022, 4, 30)},
        {"open", "2022.13.45", QDate()},
        {"click", "2022.05.31", QDate(2022, 5, 31)},
        // Never the date proposed (the month after the last run).
        {"click on the year", "2022.07.31", QDate(2022, 7, 31)},
        {"click twice", "2022.09.30", QDate(2022, 9, 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + ", " + k.typed);
        boxes.clear();
        const QDate elozo = reg->ecsdat();
        auto* f = new EcsSzamitas;
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->aktivalas();
        auto* dat = f->findChild<ui::DateEdit*>("DatVal");
        QLineEdit* le = dat;
        if (std::string(k.how) == "click") {
            button(f)->setFocus();
            QTest::mouseClick(le, Qt::LeftButton, {}, QPoint(le->width() / 2, le->height() / 2));
        } else if (std::string(k.how) == "tab") {
            button(f)->setFocus();
            QTest::keyClick(button(f), Qt::Key_Tab);
        } else if (std::string(k.how) == "click on the year") {
            // The field has the focus since the form opened.
            QTest::mouseClick(le, Qt::LeftButton, {}, QPoint(le->fontMetrics().horizontalAdvance("20") + 2, le->height() / 2));
        } else if (std::string(k.how) == "click twice") {
            // The first click gives the field focus away from the button; the second lands just
            // after the text "2022.0", inside the month.
            button(f)->setFocus();
            QTest::mouseClick(le, Qt::LeftButton, {}, QPoint(le->width() / 2, le->height() / 2));
            QTest::mouseClick(le, Qt::LeftButton, {}, QPoint(le->fontMetrics().horizontalAdvance("2022.0") + 2, le->height() / 2));
        }
        // Guards that the typed keys reach the field, whichever way the case gave it focus.
        ASSERT_TRUE(dat->hasFocus());
        QTest::keyClicks(dat, QString::fromLatin1(k.typed));
        QTest::keyClick(dat, Qt::Key_Return);
        // Enter in the field moves the focus to the button without running; the second Return, on
        // the button, runs.
        ASSERT_TRUE(button(f)->hasFocus());
        // An accepted date shows in its padded form; a refused entry keeps the typed text.
        EXPECT_EQ(le->text(), k.run.isValid() ? k.run.toString("yyyy.MM.dd") : QString::fromLatin1(k.typed));
        QTest::keyClick(button(f), Qt::Key_Return);
        if (k.run.isValid()) {
            EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések " + k.run.toString("yyyy.MM.dd")
                                                + "-ig elszámolva!"});
            EXPECT_EQ(reg->ecsdat(), k.run);
        } else {
            EXPECT_EQ(texts(boxes), QStringList{"Rossz adatok | A megadott dátumig nem számolható el Écs!"});
            EXPECT_EQ(reg->ecsdat(), elozo);
            EXPECT_EQ(le->text(), QString::fromLatin1(k.typed));
        }
        delete f;
    }
}

// At a real window the box of a run takes the focus and gives it back;
// the new proposal stands selected then, so the date typed next is the
// next run's date.
TEST_P(PeriodFormsTest, RunFormTakesTheDateTypedRightAfterARun)
{
    oneAsset();
    auto* f = new EcsSzamitas;
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->aktivalas();
    auto* dat = f->findChild<ui::DateEdit*>("DatVal");
    ASSERT_TRUE(dat->hasFocus());
    // The box: another window holding the focus while it is open.
    std::unique_ptr<QWidget> doboz;
    // The hook stands in for a real box: a separate window marked as a message box takes the
    // activation, so the form loses the focus and must regain it as at a real box.
    boxes.onBox = [&](const ui::Message&) {
        doboz = std::make_unique<QWidget>();
        ui::markAsMessageBox(doboz.get());
        doboz->show();
        QApplication::setActiveWindow(doboz.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(doboz.get()));
    };
    struct Case {
        const char* typed;   // nullptr: the proposal as it stands
        QDate run;
        QDate proposed;      // after the run
    };
    // The first case runs the proposal unchanged. Each run proposes the end of the next month, and
    // the typed dates skip ahead of it.
    const Case cases[] = {
        {nullptr, QDate(2022, 1, 31), QDate(2022, 2, 28)},
        {"2022.04.30", QDate(2022, 4, 30), QDate(2022, 5, 31)},
        {"2022.6.30", QDate(2022, 6, 30), QDate(2022, 7, 31)},
        {"2022.09.30", QDate(2022, 9, 30), QDate(2022, 10, 31)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed ? k.typed : "proposal");
        boxes.clear();
        if (k.typed)
            QTest::keyClicks(dat, QString::fromLatin1(k.typed));
        QTest::keyClick(dat, Qt::Key_Return);
        ASSERT_TRUE(button(f)->hasFocus());
        QTest::keyClick(button(f), Qt::Key_Return);
        EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések " + k.run.toString("yyyy.MM.dd")
                                            + "-ig elszámolva!"});
        EXPECT_EQ(reg->ecsdat(), k.run);
        doboz.reset();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QApplication::processEvents();
        ASSERT_TRUE(dat->hasFocus());
        EXPECT_EQ(dat->date(), k.proposed);
        // The whole proposal is selected, so the next typed characters replace it.
        EXPECT_EQ(dat->selectedText(), k.proposed.toString("yyyy.MM.dd"));
    }
    // Cleared before the form goes, since the hook captures doboz, a local of this test.
    boxes.onBox = nullptr;
    delete f;
}

TEST_P(PeriodFormsTest, RunFormReportsTheServersRefusalNotSuccess)
{
    oneAsset();
    auto* f = new EcsSzamitas;
    f->aktivalas();
    // Another operator closed the year meanwhile.
    cn().execute("update t_param set akt_ev=2023");
    button(f)->click();
    // The refusal comes from the server at the click: one "Hiba!" box, the button disabled, and no
    // run registered in t_ecsadmin.
    ASSERT_EQ(boxes.boxes().size(), 1) << str(texts(boxes));
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_TRUE(boxes.boxes()[0].text.contains("aktuális évbe")) << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(button(f)->isEnabled());
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 0);
    delete f;
}

TEST_P(PeriodFormsTest, ReversalFormEnablesOnlyForTheLastItemAndNamesTheRunsDate)
{
    // With nothing run yet, the form shows no run, stays disabled and raises no box.
    auto* f = new UtEcsStorno;
    f->aktivalas();
    EXPECT_EQ(label(f, "Lb_Utecsid"), "");
    EXPECT_FALSE(button(f)->isEnabled());
    EXPECT_TRUE(boxes.boxes().isEmpty());

    const qint64 e1 = oneAsset();
    const qint64 run = reg->run(QDate(2022, 1, 31));
    f->aktivalas();
    EXPECT_EQ(label(f, "Lb_Utecsdat"), "2022.01.31");
    // Both id labels show the same value, the state in which the button is enabled.
    EXPECT_EQ(label(f, "Lb_Utecsid"), label(f, "Lb_UtmozId"));
    EXPECT_EQ(label(f, "Lb_Aktev"), "2022");
    EXPECT_TRUE(button(f)->isEnabled());

    // No: nothing changes.
    boxes.answer(QMessageBox::No);
    button(f)->click();
    EXPECT_EQ(texts(boxes), QStringList{"Kérdés | Biztos, hogy sztornózza a 2022.01.31.-i Écs-t?"});
    EXPECT_TRUE(button(f)->isEnabled());
    // One asset, so the run posted one "99" item.
    EXPECT_EQ(reg->itemCount(run), 1);

    // The parameter row says another date: the question names the run's own.
    cn().execute("update t_param set ecsdat='2022-02-28'");
    f->aktivalas();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    button(f)->click();
    // The question and then the success message; the run's items are gone afterwards.
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy sztornózza a 2022.01.31.-i Écs-t?",
                                         "Üzenet | A 2022.01.31.-i Écs elszámolás lesztornózva!"}));
    EXPECT_FALSE(button(f)->isEnabled());
    EXPECT_EQ(reg->itemCount(run), 0);

    // A movement after the run disables it.
    reg->run(QDate(2022, 1, 31));
    // A "70" item on the run's day, after the run, disables the button at the next activation.
    reg->post(e1, "70", QDate(2022, 1, 31), {});
    f->aktivalas();
    EXPECT_FALSE(button(f)->isEnabled());
    delete f;
}

TEST_P(PeriodFormsTest, ReversalFormReportsTheServersRefusal)
{
    const qint64 e1 = oneAsset();
    reg->run(QDate(2022, 1, 31));
    auto* f = new UtEcsStorno;
    f->aktivalas();
    ASSERT_TRUE(button(f)->isEnabled());
    reg->post(e1, "70", QDate(2022, 1, 31), {});   // posted by another operator meanwhile
    button(f)->click();
    const QStringList seen = texts(boxes);
    // Two boxes: the question, then the server's refusal in place of the success message. The run
    // stays in place.
    ASSERT_EQ(seen.size(), 2) << str(seen);
    EXPECT_TRUE(seen[1].startsWith("Hiba! | ")) << str(seen);
    EXPECT_FALSE(seen[1].contains("lesztornózva")) << str(seen);
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 1, 31));
    delete f;
}

TEST_P(PeriodFormsTest, TheDepreciationCycleTellsTheOperatorAtEachRefusal)
{
    oneAsset();
    auto* run = new EcsSzamitas;
    run->aktivalas();
    // Each call activates the form again before setting the date, so the labels and checks come
    // from the current database.
    auto runTo = [&](const QDate& d) {
        boxes.clear();
        run->aktivalas();
        run->findChild<ui::DateEdit*>("DatVal")->setDate(d);
        button(run)->click();
        return texts(boxes);
    };
    auto* storno = new UtEcsStorno;
    auto reverse = [&] {
        boxes.clear();
        boxes.answer(QMessageBox::Yes);
        button(storno)->click();
        return texts(boxes);
    };

    EXPECT_EQ(runTo(QDate(2022, 1, 31)), QStringList{"Üzenet | Az értékcsökkenések 2022.01.31-ig elszámolva!"});
    // The same date again: the form lets it through, the server refuses it.
    EXPECT_EQ(runTo(QDate(2022, 1, 31)),
              QStringList{"Hiba! | A megadott dátumig (2022.01.31) nem számolható el Écs: eddig a napig már elszámolták, "
                          "nincs mit elszámolni!"});
    // The refused repeat registered nothing: there is still the one run.
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin").value(0).toInt(), 1);

    storno->aktivalas();
    ASSERT_TRUE(button(storno)->isEnabled());
    EXPECT_EQ(reverse(), (QStringList{"Kérdés | Biztos, hogy sztornózza a 2022.01.31.-i Écs-t?",
                                      "Üzenet | A 2022.01.31.-i Écs elszámolás lesztornózva!"}));

    EXPECT_EQ(runTo(QDate(2022, 12, 31)), QStringList{"Üzenet | Az értékcsökkenések 2022.12.31-ig elszámolva!"});
    storno->aktivalas();
    ASSERT_TRUE(button(storno)->isEnabled());
    auto* closing = new Evzaras;
    closing->aktivalas();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    button(closing)->click();
    // Closing moves the open year to 2023 while the reversal form still shows the December run.
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy lezárja a 2022. évet?", "Üzenet | A 2022. év lezárva!"}));

    // The closed year's run, from the form still open from before the
    // closing and from the form activated again: offered, and refused by
    // the server with its reason.
    const QStringList refused{"Kérdés | Biztos, hogy sztornózza a 2022.12.31.-i Écs-t?",
                              "Hiba! | A 2022.12.31-i Écs elszámolás a már lezárt 2022. évhez tartozik, ezért nem "
                              "sztornózható!"};
    EXPECT_EQ(reverse(), refused);
    boxes.clear();
    storno->aktivalas();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << str(texts(boxes));
    // Even after reactivation the form offers the closed year's run. The server refuses it, and
    // only after that second refusal is the button disabled.
    EXPECT_EQ(label(storno, "Lb_Utecsid"), label(storno, "Lb_UtmozId"));
    ASSERT_TRUE(button(storno)->isEnabled());
    EXPECT_EQ(reverse(), refused);
    EXPECT_FALSE(button(storno)->isEnabled());
    EXPECT_EQ(reg->ecsdat(), QDate(2022, 12, 31));
    EXPECT_EQ(reg->aktEv(), 2023);
    // The reversed January run is not among the storno=0 rows; only the December run is.
    EXPECT_EQ(cn().execute("select count(*) from t_ecsadmin where storno=0").value(0).toInt(), 1);
    delete closing;
    delete storno;
    delete run;
}

TEST_P(PeriodFormsTest, ClosingIsEnabledByTheRule)
{
    struct Case {
        const char* what;
        QDate lastRun;
        int aktEv;
        QDate movement;   // invalid: none counted
        bool enabled;
        QString utmozdat;
    };
    // Only the two cases whose run falls on December 31 of the open year, with no movement after
    // it, are enabled.
    const Case cases[] = {
        {"run on the last day, movement before", QDate(2021, 12, 31), 2021, QDate(2021, 12, 20), true, "2021.12.20"},
        {"run in November", QDate(2021, 11, 30), 2021, QDate(2021, 11, 20), false, "2021.11.20"},
        {"movement in the new year", QDate(2021, 12, 31), 2021, QDate(2022, 1, 5), false, "2022.01.05"},
        {"no movement at all", QDate(2021, 12, 31), 2021, QDate(), true, "2021.12.31"},
        {"run on the last day of another year", QDate(2020, 12, 31), 2021, QDate(2020, 12, 1), false, "2020.12.01"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cn().execute("delete from t_forgalom");
        if (k.movement.isValid())
            reg->addAsset("Z-1", k.movement, {{"brutto", 100}});
        reg->setParams(k.aktEv, k.lastRun);
        auto* f = new Evzaras;
        f->aktivalas();
        EXPECT_EQ(button(f)->isEnabled(), k.enabled);
        EXPECT_EQ(label(f, "Lb_Utmozdat"), k.utmozdat);
        EXPECT_EQ(label(f, "Lb_Aktev"), QString::number(k.aktEv));
        // The rule is also checked directly. With no movement, the form shows, and zarhato gets,
        // December 31 of the open year.
        EXPECT_EQ(Evzaras::zarhato(k.lastRun, k.aktEv, k.movement.isValid() ? k.movement : QDate(k.aktEv, 12, 31)), k.enabled);
        delete f;
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << str(texts(boxes));
}

TEST_P(PeriodFormsTest, ClosingAsksClosesAndTellsWhenNothingWasClosed)
{
    reg->addAsset("Z-1", QDate(2021, 12, 20), {{"brutto", 100}});
    reg->setParams(2021, QDate(2021, 12, 31));
    auto* f = new Evzaras;
    f->aktivalas();
    ASSERT_TRUE(button(f)->isEnabled());

    // No leaves the open year at 2021 and the button enabled.
    boxes.answer(QMessageBox::No);
    button(f)->click();
    EXPECT_EQ(texts(boxes), QStringList{"Kérdés | Biztos, hogy lezárja a 2021. évet?"});
    EXPECT_TRUE(button(f)->isEnabled());
    EXPECT_EQ(reg->aktEv(), 2021);

    boxes.clear();
    button(f)->click();
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy lezárja a 2021. évet?", "Üzenet | A 2021. év lezárva!"}));
    // Yes closes 2021: the open year becomes 2022 and the button is disabled.
    EXPECT_EQ(reg->aktEv(), 2022);
    EXPECT_FALSE(button(f)->isEnabled());

    // Stale forms: the year was closed by someone else, or a movement came in.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        // Each variant resets the parameters and reactivates, so the form is enabled before the
        // state changes behind it.
        reg->setParams(2021, QDate(2021, 12, 31));
        f->aktivalas();
        ASSERT_TRUE(button(f)->isEnabled());
        if (variant == 0)
            cn().execute("update t_param set akt_ev=2022");
        else
            reg->addAsset(QStringLiteral("Z-%1").arg(variant + 2), QDate(2022, 1, 5), {{"brutto", 100}});
        boxes.clear();
        button(f)->click();
        // Both variants give the question and then a "Hiba!" box. Only variant 0 leaves akt_ev at
        // 2022, and it was set by the update, not by a closing.
        ASSERT_EQ(boxes.boxes().size(), 2) << str(texts(boxes));
        EXPECT_EQ(boxes.boxes()[1].title, "Hiba!");
        EXPECT_TRUE(boxes.boxes()[1].text.contains("nem zárható le")) << boxes.boxes()[1].text.toStdString();
        EXPECT_EQ(reg->aktEv(), variant == 0 ? 2022 : 2021);
        // Removes the 2022 movement so the next variant starts from the same items.
        cn().execute("delete from t_forgalom where datum>'2021-12-31'");
    }
    delete f;
}

// A change posted after the year's last run into a day it booked: the
// closing is offered, and the server's refusal tells what to do; the run
// form runs the year's last day again, and then the year closes with the
// catch-up in it.
TEST_P(PeriodFormsTest, ClosingTellsTheCatchUpIsPendingUntilTheYearIsRunAgain)
{
    reg->setParams(2021, QDate());
    const qint64 id = reg->addAsset("E-1", QDate(2021, 1, 1), {{"brutto", 365000}, {"ecskulcs", 20}, {"adokulcs", 20}});
    reg->run(QDate(2021, 12, 31));
    // The "70" item on the run's own last day doubles both rates from 20 to 40.
    reg->post(id, "70", QDate(2021, 12, 31), {{"ecskulcs", 40}, {"adokulcs", 40}});

    auto* f = new Evzaras;
    f->aktivalas();
    ASSERT_TRUE(button(f)->isEnabled());
    button(f)->click();
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy lezárja a 2021. évet?",
                                         "Hiba! | Az év nem zárható le: az utolsó Écs elszámolás után olyan tételt "
                                         "könyveltek vagy sztornóztak, amely az elszámolás által már elszámolt napokra "
                                         "is hat, így az év értékcsökkenése nem teljes. Számolja el újra az év Écs-jét "
                                         "december 31-ig, utána zárja le az évet!"}));
    // The refusal leaves the year open.
    EXPECT_EQ(reg->aktEv(), 2021);

    auto* run = new EcsSzamitas;
    run->aktivalas();
    run->findChild<ui::DateEdit*>("DatVal")->setDate(QDate(2021, 12, 31));
    boxes.clear();
    button(run)->click();
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések 2021.12.31-ig elszámolva!"});

    boxes.clear();
    f->aktivalas();
    button(f)->click();
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy lezárja a 2021. évet?", "Üzenet | A 2021. év lezárva!"}));
    EXPECT_EQ(reg->aktEv(), 2022);
    // 73200 is 73000, a full year at 20 % of 365000, plus 200, which is what another 20 % of
    // 365000 comes to over one day of a 365-day year.
    EXPECT_EQ(reg->balance(id).ecs, (Tracks{73200, 73200, 0}));
    delete run;
    delete f;
}

TEST_P(PeriodFormsTest, ClosingWithoutARunOrAnOpenYearShowsWhyAndStaysDisabled)
{
    // No run but an open year: the button is disabled, with one "Hiba!" box at activation.
    reg->setParams(2021, QDate());
    auto* f = new Evzaras;
    f->aktivalas();
    EXPECT_FALSE(button(f)->isEnabled());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");

    boxes.clear();
    // A null open year and an old run date: the label reads "Nincs", the movement label does not
    // show the run's date, and again one box appears.
    cn().execute("update t_param set akt_ev=null, ecsdat='2005-12-31'");
    f->aktivalas();
    EXPECT_EQ(label(f, "Lb_Aktev"), "Nincs");
    EXPECT_NE(label(f, "Lb_Utmozdat"), "2005.12.31");
    EXPECT_FALSE(button(f)->isEnabled());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    delete f;
}

TEST_P(PeriodFormsTest, ConversionFormChecksTheFolderAndHandsOverItsArguments)
{
    QTemporaryDir dir;
    // Today pinned to 2031-12-31 gives the year field its default "2031".
    const ado::PinnedToday today(QDate(2031, 12, 31));
    auto* f = new Konverzio;
    auto* path = f->findChild<QLineEdit*>("Uc_Utvonal");
    auto* ev = f->findChild<QLineEdit*>("Uc_ev");
    EXPECT_EQ(ev->text(), "2031");
    EXPECT_FALSE(f->findChild<QCheckBox*>("C_Paramok")->isChecked());

    writeAssetFile(dir.path());
    // Two refusals: a path not starting with "/", and a folder without vidrol.dbf. They are
    // reported in that order, the second with the full file path after a CRLF.
    path->setText("C:\\adatok");
    button(f)->click();
    path->setText(dir.path() + "/nincs");
    button(f)->click();
    EXPECT_EQ(texts(boxes), (QStringList{"Hiba! | Az útvonalnak /-rel kell kezdődnie!",
                                         "Hiba! | Nem megfelelő útvonal\r\n" + dir.path() + "/nincs/vidrol.dbf"}));

    // A folder with an apostrophe reaches the procedure as it was typed.
    const QString odd = dir.filePath("O'Brien adatai");
    ASSERT_TRUE(QDir().mkpath(odd));
    writeAssetFile(odd);
    QVariantList seen;
    // A stub under the procedure's name records its six arguments in order. The checkboxes reach
    // it as the strings "0" and "1", the year as a number, and the operator as the 1 set in SetUp.
    server::registerProcedure({"T_konvertalo_dos_sajat",
                               {"ev", "kezelo_id", "paramok", "mozgasok", "szerv", "utvonal"},
                               [&](server::ProcContext& ctx) {
                                   for (const char* n : {"ev", "kezelo_id", "paramok", "mozgasok", "szerv", "utvonal"})
                                       seen << ctx.arg(n);
                                   return QList<ado::Recordset>{};
                               }});
    boxes.clear();
    path->setText(odd);
    ev->setText("2021");
    f->findChild<QCheckBox*>("C_mozgasok")->setChecked(true);
    button(f)->click();
    // Registered again right after the click, so the following click reaches the real procedures.
    server::registerPeriodProcedures();
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | A tárolt eljárás lefutott!"});
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0].toInt(), 2021);
    EXPECT_EQ(seen[1].toInt(), 1);
    EXPECT_EQ(seen[2].toString(), "0");
    EXPECT_EQ(seen[3].toString(), "1");
    EXPECT_EQ(seen[4].toString(), "0");
    EXPECT_EQ(seen[5].toString(), odd);

    // The real procedure's refusal is reported, not success.
    boxes.clear();
    f->findChild<QCheckBox*>("C_mozgasok")->setChecked(false);
    f->findChild<QCheckBox*>("C_Paramok")->setChecked(true);
    button(f)->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    // The odd folder has no param.dbf, which the real procedure names in its refusal.
    EXPECT_TRUE(boxes.boxes()[0].text.contains("param.dbf")) << boxes.boxes()[0].text.toStdString();

    boxes.clear();
    // An empty year is refused with the four-digit message.
    ev->setText("");
    button(f)->click();
    EXPECT_EQ(texts(boxes), QStringList{"Hiba! | Az évnek négyjegyű számnak kell lennie!"});
    delete f;
}

TEST_P(PeriodFormsTest, ComingBackToTheFormReadsTheDatabaseAgain)
{
    oneAsset();
    QPointer<EcsSzamitas> f = new EcsSzamitas;
    // Labels fill after showing, hence the wait of up to 5 s.
    f->show(QVariant(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(f, "Lb_Utmoz") == "2022.01.10"; }, 5000));

    reg->addAsset("E-2", QDate(2022, 2, 3), {{"brutto", 1000}});
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // While another window is active, the label keeps its old value; only reactivating the form
    // reads the new movement of 2022-02-03.
    EXPECT_EQ(label(f, "Lb_Utmoz"), "2022.01.10");
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(f, "Lb_Utmoz") == "2022.02.03"; }, 5000)) << label(f, "Lb_Utmoz").toStdString();
    // unload removes the form; the QPointer becomes null once the form is deleted.
    f->unload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isNull(); }, 5000));
}

// Runs steps on the modal form that Show opened, then closes it; a form
// left open is closed after a while so that a failing step cannot hang.
template <class Steps>
void whileShown(Steps steps)
{
    // Queued with a zero timer, so the steps run from the event loop while the modal form is up.
    // The steps capture the test's locals by reference, which stay valid as long as Show has not
    // returned.
    QTimer::singleShot(0, [steps] {
        QPointer<QWidget> form;
        (void)QTest::qWaitFor([&] { return (form = QApplication::activeModalWidget()) != nullptr; }, 5000);
        // No modal widget within 5 s fails the test instead of running steps on null.
        if (!form) {
            ADD_FAILURE() << "no modal form";
            return;
        }
        // The 30 s guard is parented to the form, so it is dropped if the form is deleted first;
        // the QPointer check covers a form already gone.
        QTimer::singleShot(30000, form, [form] {
            if (form)
                form->close();
        });
        steps(form.data());
        // The steps may have closed the form already.
        if (form && form->isVisible())
            form->close();
    });
}

void waitFilled(QWidget* form, const char* labelName)
{
    // Labels are filled after the form shows, so this waits up to 5 s for the named one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label(form, labelName).isEmpty(); }, 5000)) << labelName;
}

TEST_P(PeriodFormsTest, ANewUserConvertsRunsReversesAndClosesTheYear)
{
    // Mid-March: the conversion's year, the run's proposals and the closing
    // all follow from it.
    const ado::PinnedToday today(QDate(2023, 3, 15));
    const int year = 2023;
    const QString y = QString::number(year);
    QTemporaryDir dir;
    // vidrol.dbf holds K-1 "Kávéfőző" at 3650000. param.dbf holds AKT_EV 2023 in one record, for
    // the parameters box ticked below.
    writeAssetFile(dir.path());
    {
        QFile::remove(QDir(dir.path()).filePath("param.dbf"));
        DBFHandle h = DBFCreate(QFile::encodeName(QDir(dir.path()).filePath("param.dbf")).constData());
        DBFAddField(h, "AKT_EV", FTInteger, 4, 0);
        DBFWriteIntegerAttribute(h, 0, 0, year);
        DBFClose(h);
    }
    // Each Show call below gets this variant by pointer, together with 1.
    QVariant show("show");

    // Conversion: the folder, the parameters ticked, Rendben, then the close box.
    whileShown([&](QWidget* form) {
        testui::expectFixedBorderWithoutMinimise(form);
        EXPECT_EQ(form->windowTitle(), QString("Adatok konvertálása"));
        QTest::keyClicks(form->findChild<QLineEdit*>("Uc_Utvonal"), dir.path());
        form->findChild<QCheckBox*>("C_Paramok")->setChecked(true);
        QTest::keyClick(form, Qt::Key_Escape);   // no key handling: it stays open
        EXPECT_TRUE(form->isVisible());
        button(form)->click();
    });
    EXPECT_TRUE(lib.Show("Konverzio", "", &show, 1));
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | A tárolt eljárás lefutott!"});
    // The asset name comes back as text decoded from the cp852 bytes writeAssetFile wrote.
    EXPECT_EQ(cn().execute("select nev from t_vidrol").value(0).toString(), QString("Kávéfőző"));

    // First run: proposed from the opening item; Enter in the date moves to
    // the button, Enter on the button starts the run.
    boxes.clear();
    whileShown([&](QWidget* form) {
        testui::expectFixedBorderWithoutMinimise(form);
        EXPECT_EQ(form->windowTitle(), QString("ECS elszámolás"));
        waitFilled(form, "Lb_Aktev");
        EXPECT_EQ(label(form, "Lb_Utmoz"), y + ".01.01");
        auto* dat = form->findChild<ui::DateEdit*>("DatVal");
        // The opening item is dated January 1, so the proposal is January 31.
        EXPECT_EQ(dat->date(), QDate(year, 1, 31));
        dat->setFocus();
        QTest::keyClick(dat, Qt::Key_Return);
        EXPECT_TRUE(button(form)->hasFocus());
        QTest::keyClick(button(form), Qt::Key_Return);
        EXPECT_EQ(label(form, "Lb_Utelsz"), y + ".01.31");
        QTest::keyClick(form, Qt::Key_Escape);
        // Escape closes the run form, unlike the conversion form.
        EXPECT_FALSE(form && form->isVisible());
    });
    EXPECT_TRUE(lib.Show("Ecsszamitas", "", &show, 1));
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések " + y + ".01.31-ig elszámolva!"});

    // Reverse it.
    boxes.clear();
    whileShown([&](QWidget* form) {
        testui::expectFixedBorderWithoutMinimise(form);
        EXPECT_EQ(form->windowTitle(), QString("Utolsó Écs Visszavonása"));
        waitFilled(form, "Lb_Aktev");
        EXPECT_TRUE(button(form)->isEnabled());
        button(form)->click();
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_TRUE(lib.Show("UtEcsStorno", "", &show, 1));
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy sztornózza a " + y + ".01.31.-i Écs-t?",
                                         "Üzenet | A " + y + ".01.31.-i Écs elszámolás lesztornózva!"}));
    // Reversing the only run leaves no run date.
    EXPECT_FALSE(reg->ecsdat().isValid());

    // One run to the year's end.
    boxes.clear();
    whileShown([&](QWidget* form) {
        testui::expectFixedBorderWithoutMinimise(form);
        waitFilled(form, "Lb_Aktev");
        EXPECT_EQ(label(form, "Lb_Utelsz"), "");
        form->findChild<ui::DateEdit*>("DatVal")->setDate(QDate(year, 12, 31));
        button(form)->click();
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // Show also accepts this name in capitals, as it accepts "EvZaras" below.
    EXPECT_TRUE(lib.Show("ECSSZAMITAS", "", &show, 1));
    EXPECT_EQ(texts(boxes), QStringList{"Üzenet | Az értékcsökkenések " + y + ".12.31-ig elszámolva!"});
    // A whole year at 10 % of 3 650 000.
    EXPECT_EQ(reg->balance(cn().execute("select id from t_vidrol").value(0).toLongLong()).ecs, (Tracks{365000, 365000, 0}));

    // Close the year.
    boxes.clear();
    whileShown([&](QWidget* form) {
        testui::expectFixedBorderWithoutMinimise(form);
        EXPECT_EQ(form->windowTitle(), QString("Év zárása"));
        waitFilled(form, "Lb_Aktev");
        EXPECT_TRUE(button(form)->isEnabled());
        button(form)->click();
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_TRUE(lib.Show("EvZaras", "", &show, 1));
    EXPECT_EQ(texts(boxes), (QStringList{"Kérdés | Biztos, hogy lezárja a " + y + ". évet?", "Üzenet | A " + y + ". év lezárva!"}));
    EXPECT_EQ(reg->aktEv(), year + 1);
    // Every form opened by name has been unloaded by the end.
    EXPECT_TRUE(vidrol::loadedForms().isEmpty());
}

// The parameterised suite is instantiated here; without it no TEST_P above would run.
VIDROL_ENGINES(PeriodFormsTest);

} // namespace
