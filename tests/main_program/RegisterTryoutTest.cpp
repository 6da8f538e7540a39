// The register as a new operator meets it, from the main window's menu:
// an asset activated ("00") and its voucher previewed, then decreased
// ("50"), whose voucher does not exist. With VIDROL_SCREENSHOT_DIR set, each
// window on the way is saved there as a picture.

#include "Scripted.h"

#include "TestDb.h"
#include "asset_library/ModVidroldll.h"
#include "main_program/EszkozKonyvtar.h"
#include "main_program/frmfolap.h"
#include "platform/ado/Dates.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Does nothing unless VIDROL_SCREENSHOT_DIR is set and not empty and the widget is not null, so
// ordinary runs take no pictures. The folder and any missing parents are created first, and the
// ".png" suffix both names the file and picks the image format for QPixmap::save.
void kep(QWidget* w, const QString& nev)
{
    const QString mappa = qEnvironmentVariable("VIDROL_SCREENSHOT_DIR");
    if (mappa.isEmpty() || !w)
        return;
    // The result of mkpath is not checked, and neither is the result of the save below; a picture
    // that cannot be written is simply missing.
    QDir().mkpath(mappa);
    w->grab().save(QDir(mappa).filePath(nev + QStringLiteral(".png")));
}

// Runs the steps one after the other from the event loop, each until it
// says it is done; the whole script has a time limit.
class Forgatokonyv {
public:
    using Lepes = std::function<bool()>;
    // Steps run strictly in the order they were added. A step returns true to move on, or false to
    // be tried again on the next tick.
    void add(const QString& nev, Lepes l) { lepesek_.append({nev, std::move(l)}); }
    // Must be called before the blocking call that opens the form, because the ticks then fire
    // inside that form's modal event loop. The 60-second limit counts from here.
    void start()
    {
        ora_.start();
        // Each call to start would add one more connection to fut, so it is called once per
        // script.
        QObject::connect(&idozito_, &QTimer::timeout, [this] { fut(); });
        idozito_.start(40);
    }
    // True once the index has passed the last step; with no steps it is true at once.
    bool kesz() const { return i_ >= lepesek_.size(); }
    // Gives the name of the step the script stopped at, or an empty string when every step
    // finished. It feeds the failure message at the end of the test.
    QString elakadt() const { return kesz() ? QString() : lepesek_[i_].first; }
    // Stops the ticks after the form has returned, so no step runs against windows that are
    // already gone.
    void megall() { idozito_.stop(); }

private:
    // Handles one tick. Once every step is done, or 60000 ms have passed, the timer stops. On a
    // timeout, every visible modal window is closed so the blocked trigger call returns and the
    // test reports the stuck step instead of hanging.
    void fut()
    {
        if (kesz() || ora_.elapsed() > 60000) {
            idozito_.stop();
            // Modal windows are closed only when the script is stuck; after success the last
            // step's Escape has already closed the form.
            if (!kesz())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->isModal())
                        w->close();
            return;
        }
        // Steps can run nested event loops, for example QTest::qWait in "előnézet" or a message
        // box opened by a key press, and the timer keeps firing inside them. This flag keeps a
        // tick from starting a step while the current step has not returned.
        if (bent_)
            return;
        bent_ = true;
        // A step that returns false leaves i_ unchanged and is retried 40 ms later.
        if (lepesek_[i_].second())
            ++i_;
        bent_ = false;
    }
    // Each entry pairs a step's name, which elakadt reports, with its function.
    QList<QPair<QString, Lepes>> lepesek_;
    int i_ = 0;
    bool bent_ = false;
    QTimer idozito_;
    QElapsedTimer ora_;
};

// Typed key by key; accented letters too.
void ir(QWidget* w, const QString& szoveg)
{
    // Each character goes out as a key event with Key_unknown and the character as its text.
    // Letters such as Í or ó, which have no plain key code, therefore still arrive as typed text.
    for (QChar c : szoveg)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Returns the active modal widget only if its object name matches, and null otherwise. Steps poll
// it until that particular window is the one on top.
QWidget* aktivModalis(const char* nev)
{
    QWidget* m = QApplication::activeModalWidget();
    return m && m->objectName() == QLatin1String(nev) ? m : nullptr;
}

// Null both when no modal widget is active and when the one on top is not a QMessageBox.
QMessageBox* uzenetAblak()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Each test starts from a reset process state, with the test database as the current connection,
// Hungarian language and locale, operator "1", and t_param's akt_ev set to 2026 with ecsdat
// emptied.
class RegisterTryoutTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        // The state is reset before the fields below are filled, so nothing left over from an
        // earlier test remains beside them.
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        s.AktKapcsolat = &cn();
        s.AktNyelv = QStringLiteral("HU");
        s.AktKezeloid = QStringLiteral("1");
        s.AktKezeloNev = QStringLiteral("Rendszergazda");
        Vidrol::setEszkozKonyvtarGyar({});
        ModVidroldll::setUserLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::setKonyvtarUtvonal(testdb::sourceDir());
        // The year 2026 matches the day pinned in the test (2026-05-20).
        cn().execute(QStringLiteral("update t_param set akt_ev=2026, ecsdat=null"));
    }
    void TearDown() override
    {
        // w stays null when a test stops before creating the main window, and deleting null does
        // nothing.
        delete w;
        ModVidroldll::setKonyvtarUtvonal(QString());
        ModVidroldll::resetUserLocale();
        // Cleared before DbTest::TearDown, so the process state no longer points at the fixture's
        // connection.
        Vidrol::allapot().AktKapcsolat = nullptr;
        scripted::reset();
        testdb::DbTest::TearDown();
    }
    // Finds the form only while it is the active modal window. While a message box or the preview
    // covers it, this returns null, and the steps wait on that.
    QWidget* urlap() { return aktivModalis("VidrolTorzs"); }
    // Returns null when the form is not on top or has no child of that name; every step that calls
    // it is therefore covered by the same wait.
    trusol::uctlTrusol* mezo(const char* nev)
    {
        QWidget* f = urlap();
        return f ? f->findChild<trusol::uctlTrusol*>(QString::fromLatin1(nev)) : nullptr;
    }
    // Clicks into a field and types; true when it got there.
    bool gepel(const char* nev, const QString& szoveg)
    {
        trusol::uctlTrusol* m = mezo(nev);
        if (!m)
            return false;
        QTest::mouseClick(m, Qt::LeftButton);
        if (QApplication::focusWidget() != m)
            return false;
        m->selectAll();
        QTest::keyClicks(m, szoveg);
        return true;
    }
    void billentyu(Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        // The key goes to the focus widget, or to the form when no widget has focus; when neither
        // exists, nothing is sent.
        QWidget* cel = QApplication::focusWidget() ? QApplication::focusWidget() : urlap();
        if (cel)
            QTest::keyClick(cel, k, mod);
    }
    // The box on top: its text recorded, saved as a picture and answered.
    bool doboz(const QString& kepNev)
    {
        QMessageBox* b = uzenetAblak();
        if (!b)
            return false;
        dobozok << b->windowTitle() + QStringLiteral(" | ") + b->text();
        kep(b, kepNev);
        b->accept();
        return true;
    }

    // Owned by the fixture and deleted in TearDown.
    Vidrol::frmfolap* w = nullptr;
    // Every answered box, in order; printed beside the stuck step's name when the script stalls.
    QStringList dobozok;
    // Set only when a modal window other than the form and other than a message box was seen,
    // which counts as the voucher preview.
    bool elonezet = false;
};

} // namespace

TEST_P(RegisterTryoutTest, ActivationWithVoucherThenDecreaseWithout)
{
    // The pinned day must lie in the year SetUp writes to t_param.
    ado::PinnedToday ma(QDate(2026, 5, 20));
    w = new Vidrol::frmfolap;
    w->betoltes();
    w->show();

    // All steps are added before the menu action is triggered, because trigger blocks in the
    // form's modal loop and the steps run only from the timer inside it.
    Forgatokonyv f;
    // Waits until the form exists and is also the active window, so that later clicks and key
    // presses reach it.
    f.add("a form nyitva", [&] {
        if (!urlap() || !urlap()->isActiveWindow())
            return false;
        kep(urlap(), QStringLiteral("01_megnyitva"));
        return true;
    });
    // Waits until focus lands on Uc_Mn without help, then types "00" and moves on with Tab.
    f.add("00", [&] {
        if (QApplication::focusWidget() != mezo("Uc_Mn"))
            return false;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00"));
        billentyu(Qt::Key_Tab);
        return true;
    });
    f.add("bizonylatszám", [&] {
        if (QApplication::focusWidget() != mezo("Uc_Bizsz"))
            return false;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AKT-2026/1"));
        return true;
    });
    // Types only "IR-". The next step waits until the field reads IR-0001, which means the form
    // has completed the offer.
    f.add("leltári szám ajánlat", [&] {
        if (!gepel("Uc_Leltsz", QStringLiteral("IR-")))
            return false;
        billentyu(Qt::Key_Tab);
        return true;
    });
    // Each retry presses Tab once more. The step succeeds only when that Tab puts focus on Uc_Nev.
    f.add("ajánlat elfogadva", [&] {
        if (mezo("Uc_Leltsz")->Text() != QLatin1String("IR-0001"))
            return false;
        billentyu(Qt::Key_Tab);
        return QApplication::focusWidget() == mezo("Uc_Nev");
    });
    f.add("adatok", [&] {
        // Types the name into the field that has focus, which the previous step checked is Uc_Nev.
        // The name goes key by key because it contains accented letters.
        ir(QApplication::focusWidget(), QStringLiteral("Íróasztal"));
        const QList<QPair<const char*, QString>> mezok = {
            {"Uc_Meret", QStringLiteral("160x80")}, {"Uc_Fsz", QStringLiteral("142")},
            {"Uc_EcsFsz", QStringLiteral("149")},   {"Uc_KtgFsz", QStringLiteral("571")},
            {"Uc_Menny", QStringLiteral("1")},      {"Uc_Brutto", QStringLiteral("1250000")},
            {"Uc_Fsz_Esz", QStringLiteral("454")},  {"Uc_Leirmod", QStringLiteral("1")},
            {"Uc_Ecskulcs", QStringLiteral("14,5")}, {"Uc_Adokulcs", QStringLiteral("14,5")},
            {"Uc_Egyebkulcs", QStringLiteral("14,5")}};
        // A field that does not take focus is reported with its name, and the step still goes on
        // with the next field.
        for (const auto& m : mezok)
            EXPECT_TRUE(gepel(m.first, m.second)) << m.first;
        gepel("Uc_Megj", QString());
        kep(urlap(), QStringLiteral("02_kitoltve"));
        // From the event loop: the posting's box waits there.
        QTimer::singleShot(0, [this] { billentyu(Qt::Key_R, Qt::AltModifier); });
        return true;
    });
    // Waits for the box that follows the store and answers it.
    f.add("letárolva", [&] { return doboz(QStringLiteral("03_letarolva")); });
    // Continues only when the form is back on top with no box open. The Command2 click is queued
    // with b as its context, so it runs after this step has returned: the click may open a modal
    // window, which would otherwise block inside fut while bent_ is set.
    f.add("bizonylat", [&] {
        if (!urlap() || uzenetAblak())
            return false;
        kep(urlap(), QStringLiteral("04_feladva"));
        billentyu(Qt::Key_1, Qt::AltModifier);
        auto* b = urlap()->findChild<QPushButton*>(QStringLiteral("Command2"));
        QTimer::singleShot(0, b, [b] { b->click(); });
        return true;
    });
    // Boxes that come up first are answered and pictured as 05_adatforras, and the step tries
    // again. The first other modal window that is not the form is taken as the preview.
    f.add("előnézet", [&] {
        if (uzenetAblak()) {
            doboz(QStringLiteral("05_adatforras"));
            return false;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == urlap())
            return false;
        elonezet = true;
        // Gives the preview 300 ms to draw before its picture is taken. The nested loop lets the
        // timer fire, and bent_ keeps those ticks out.
        QTest::qWait(300);
        kep(m, QStringLiteral("06_bizonylat_elonezet"));
        m->close();
        return true;
    });
    // After the preview closes, the form is made active again. "50" replaces the code, and the
    // step succeeds only when Tab moves focus on to Uc_Bizsz.
    f.add("50", [&] {
        if (!urlap())
            return false;
        QApplication::setActiveWindow(urlap());
        if (!urlap()->isActiveWindow())
            return false;
        QTest::mouseClick(mezo("Uc_Mn"), Qt::LeftButton);
        if (QApplication::focusWidget() != mezo("Uc_Mn"))
            return false;
        mezo("Uc_Mn")->selectAll();
        QTest::keyClicks(mezo("Uc_Mn"), QStringLiteral("50"));
        billentyu(Qt::Key_Tab);
        return QApplication::focusWidget() == mezo("Uc_Bizsz");
    });
    f.add("eszköz", [&] {
        if (!gepel("Uc_Leltsz", QStringLiteral("IR-0001")))
            return false;
        billentyu(Qt::Key_Tab);
        return true;
    });
    // Any box is answered as 07_hiba and the step waits. Until focus reaches Uc_Nev, each tick
    // writes the 07_varakozas picture again, over the same file.
    f.add("csökkenés", [&] {
        if (uzenetAblak()) {
            doboz(QStringLiteral("07_hiba"));
            return false;
        }
        if (QApplication::focusWidget() != mezo("Uc_Nev")) {
            kep(urlap(), QStringLiteral("07_varakozas"));
            return false;
        }
        // A part of the value, the quantity stays.
        EXPECT_TRUE(gepel("Uc_Menny", QStringLiteral("0")));
        EXPECT_TRUE(gepel("Uc_Brutto", QStringLiteral("250000")));
        EXPECT_TRUE(gepel("Uc_Fsz_Esz", QStringLiteral("8693")));
        // The depreciation up to the day is booked first, so its share
        // taken out needs its contra account too.
        EXPECT_TRUE(gepel("Uc_Ecs_esz", QStringLiteral("8693")));
        // Moves focus from Uc_Ecs_esz to Uc_Brutto before the picture and the store.
        QTest::mouseClick(mezo("Uc_Brutto"), Qt::LeftButton);
        kep(urlap(), QStringLiteral("07_csokkenes"));
        QTimer::singleShot(0, [this] { billentyu(Qt::Key_R, Qt::AltModifier); });
        return true;
    });
    f.add("letárolva 2", [&] { return doboz(QStringLiteral("08_letarolva")); });
    f.add("bizonylat 2", [&] {
        if (!urlap() || uzenetAblak())
            return false;
        billentyu(Qt::Key_1, Qt::AltModifier);
        auto* b = urlap()->findChild<QPushButton*>(QStringLiteral("Command2"));
        QTimer::singleShot(0, b, [b] { b->click(); });
        return true;
    });
    // Boxes with any other text are answered as 09_adatforras while the step keeps waiting; only
    // the expected text completes the step.
    f.add("nincs bizonylat", [&] {
        QMessageBox* b = uzenetAblak();
        if (!b)
            return false;
        if (b->text() != QStringLiteral("A mozgáshoz nem tartozik bizonylat!")) {
            doboz(QStringLiteral("09_adatforras"));
            return false;
        }
        return doboz(QStringLiteral("10_nincs_bizonylat"));
    });
    // Escape is sent from the event loop after this step returns. Closing the form ends the modal
    // loop, so trigger returns with every step done.
    f.add("bezárás", [&] {
        if (!urlap() || uzenetAblak())
            return false;
        QApplication::setActiveWindow(urlap());
        QTest::mouseClick(mezo("Uc_Mn"), Qt::LeftButton);
        if (QApplication::focusWidget() != mezo("Uc_Mn"))
            return false;
        QTimer::singleShot(0, [this] {
            if (trusol::uctlTrusol* m = mezo("Uc_Mn"))
                QTest::keyClick(m, Qt::Key_Escape);
        });
        return true;
    });
    f.start();

    // The action's presence and text are checked before it is triggered, so a changed menu fails
    // here rather than as a stalled script.
    QAction* a = w->menupont(QStringLiteral("mnutorzs1"), 2);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->text(), QStringLiteral("Vidrol eszközök"));
    // Blocks until the form closes, either through the last step or through the script's time
    // limit.
    a->trigger();
    f.megall();

    // On failure, the message shows the stuck step followed by every recorded box.
    EXPECT_TRUE(f.kesz()) << "elakadt: " << f.elakadt().toStdString() << "\n"
                          << dobozok.join('\n').toStdString();
    EXPECT_TRUE(elonezet);
    EXPECT_TRUE(dobozok.contains(QStringLiteral("Üzenet | A változás adatai letárolva!")));
    EXPECT_TRUE(dobozok.contains(QStringLiteral("Üzenet | A mozgáshoz nem tartozik bizonylat!")));
    const ado::Recordset rs = cn().execute(
        QStringLiteral("select mn, brutto from t_forgalom where leltsz='IR-0001' and stno=1 order by id"));
    // In id order the rows are expected to be: "00" from the activation, "99" written when the
    // decrease was stored, and then "50".
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("00"));
    EXPECT_EQ(rs.at(1, 0).toString(), QStringLiteral("99"));
    EXPECT_EQ(rs.at(2, 0).toString(), QStringLiteral("50"));
}

VIDROL_ENGINES(RegisterTryoutTest);
