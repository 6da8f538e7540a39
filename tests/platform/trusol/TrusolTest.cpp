#include "platform/trusol/uctlTrusol.h"

#include "EditMenu.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using trusol::uctlTrusol;

namespace {

struct Form : ::testing::Test {
    QWidget w;
    uctlTrusol* mezo = new uctlTrusol(&w);
    QLineEdit* masik = new QLineEdit(&w);
    QPushButton* gomb = new QPushButton(QStringLiteral("OK"), &w);
    QStringList naplo;
    int csengett = 0;   // the bell rung

    void SetUp() override
    {
        ui::setBeeper([this] { ++csengett; });
        auto* l = new QVBoxLayout(&w);
        l->addWidget(mezo);
        l->addWidget(masik);
        l->addWidget(gomb);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        mezo->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { ui::setBeeper({}); }

    // The field's kind, length and pattern; its text with the cursor at "|"
    // or the selection in "[]"; the text without the marks.
    QString allit(const char* tipus, qint16 hossz, const char* minta, const QString& elotte)
    {
        mezo->setU_tipus(QString::fromLatin1(tipus));
        mezo->setU_hossz(hossz);
        mezo->setU_bformat(QString::fromLatin1(minta));
        mezo->setSzerkesztheto(true);
        QString t = elotte;
        const qsizetype kurzor = t.indexOf(u'|'), tol = t.indexOf(u'['), ig = t.indexOf(u']');
        t.remove(u'|').remove(u'[').remove(u']');
        mezo->setText(t);
        if (kurzor >= 0)
            mezo->setCursorPosition(int(kurzor));
        else
            mezo->setSelection(int(tol), int(ig - tol - 1));
        return t;
    }
};

TEST_F(Form, KeysAreRaisedBeforeTheFieldActsAndZeroCancels)
{
    mezo->setU_tipus(QStringLiteral("s"));
    QObject::connect(mezo, &uctlTrusol::BillentyuLenyomva, [&](qint16& k, qint16 s) {
        naplo << QStringLiteral("le %1 %2 [%3]").arg(k).arg(s).arg(mezo->Text());
        if (k == 'X')
            k = 0;
    });
    QObject::connect(mezo, &uctlTrusol::BillentyuLeutve, [&](qint16& a) {
        naplo << QStringLiteral("leut %1").arg(QChar(a));
        if (a == 'b')
            a = 'B';
    });
    QTest::keyClicks(mezo, QStringLiteral("ab"));
    QTest::keyClick(mezo, Qt::Key_X, Qt::ShiftModifier);
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F5, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(mezo, k);
    EXPECT_EQ(mezo->Text(), "aB");
    const QStringList varas{"le 65 0 []", "leut a", "le 66 0 [a]", "leut b", "le 16 1 [aB]", "le 88 1 [aB]",
                            "le 13 0 [aB]", "le 27 0 [aB]", "le 116 0 [aB]", "le 38 0 [aB]", "le 34 0 [aB]"};
    EXPECT_EQ(naplo, varas);
}

TEST_F(Form, LengthTypesAndEditability)
{
    struct Case {
        QString tipus;
        qint16 hossz;
        bool szerkesztheto;
        QString gepelt;
        QString eredmeny;
    };
    const Case cases[] = {
        {"s", 3, true, "abcd", "abc"},
        {"s", 0, true, "abcdef", "abcdef"},
        {"n", 0, true, "12a,5", "12,5"},
        {"d", 10, true, "2024.01.05x", "2024.01.05"},
        {"s", 5, false, "abc", "kód"},
    };
    for (const Case& c : cases) {
        mezo->setU_tipus(c.tipus);
        mezo->setU_hossz(c.hossz);
        mezo->setSzerkesztheto(c.szerkesztheto);
        mezo->setText(c.szerkesztheto ? QString() : QStringLiteral("kód"));
        QTest::keyClicks(mezo, c.gepelt);
        if (!c.szerkesztheto)
            QTest::keyClick(mezo, Qt::Key_Backspace);
        EXPECT_EQ(mezo->Text(), c.eredmeny) << c.tipus.toStdString() << " " << c.gepelt.toStdString();
        EXPECT_TRUE(mezo->hasFocus());
    }
    // A text written by code is kept whole, past the length too.
    mezo->setSzerkesztheto(true);
    mezo->setU_hossz(2);
    mezo->setText(QStringLiteral("hosszú"));
    EXPECT_EQ(mezo->Text(), "hosszú");
}

// A paste is typed at the cursor, by the paste keys and by the menu's
// entry alike: what the field refuses is left out, the text is cut where
// the field is full, a line break is a blank; BillentyuLeutve is raised for
// each character typed, ErtekValtozott once; a paste of which nothing is
// taken changes nothing, and a field that is not typable takes none. A
// number field reads the text as a number, grouped as a spreadsheet copies
// it, and takes it whole or rings the bell; a date field takes a date
// named in any of its usual forms as yyyy.mm.dd.
TEST_F(Form, APasteIsTypedAtTheCursor)
{
    struct Case {
        const char* name;
        const char* tipus;
        qint16 hossz;
        const char* minta;
        bool szerkesztheto;
        QString elotte;   // the text, the cursor at "|" or the selection in "[]"
        QString vagolap;
        QString utana;
        int leutve;       // BillentyuLeutve raised
        int csengett = 0;
    };
    const QString hosszu = QString(5000, u'x');
    const Case cases[] = {
        {"name with line breaks", "s", 50, "", true, "|", "Kávéfőző\r\ngép\n", "Kávéfőző gép ", 13},
        {"cut at the length", "s", 5, "", true, "ab|", "cdefgh", "abcde", 3},
        {"over a selection", "s", 5, "", true, "a[bcd]e", "XYZW", "aXYZe", 3},
        {"5000 into 50", "s", 50, "", true, "|", hosszu, hosszu.left(50), 50},
        {"5000 without a length", "s", 0, "", true, "|", hosszu, hosszu, 5000},
        {"a tab left out", "s", 10, "", true, "|", "a\tb", "ab", 2},
        {"number: more decimals than the pattern", "n", 10, "#0.00", true, "|", "1234,567 Ft", "", 0, 1},
        {"number: grouped, with its currency", "n", 10, "#0.00", true, "|", "1 234,56 Ft", "1234,56", 7},
        {"number: no decimals", "", 10, "#0", true, "9|", "12,5", "9", 0, 1},
        {"number: a second decimal character", "n", 10, "#0.00", true, "1,5|", ",25", "1,5", 0, 1},
        {"whole forints: a decimal part", "", 0, "#,0", true, "[0]", "1 234,50", "0", 0, 1},
        {"whole forints: grouped", "", 0, "#,0", true, "[0]", "1 234 500", "1234500", 7},
        {"whole forints: spreadsheet blanks", "", 0, "#,0", true, "[0]", "1\u00a0234\u202f500 Ft\r\n", "1234500", 7},
        {"whole forints: a sign", "", 0, "#,0", true, "[0]", "-12 000", "-12000", 6},
        {"whole forints: letters", "", 0, "#,0", true, "[0]", "12a 345,5x", "0", 0, 1},
        {"whole forints: not groups of three", "", 0, "#,0", true, "[0]", "12 34", "0", 0, 1},
        {"whole forints: two numbers", "", 0, "#,0", true, "[0]", "1200\t3400", "0", 0, 1},
        {"rate: more than its length", "n", 5, "#0.0", true, "[0,0]", "150 000", "0,0", 0, 1},
        {"rate: a decimal comma", "n", 5, "#0.0", true, "[0,0]", "12,5", "12,5", 4},
        {"rate: a decimal point", "n", 5, "#0.0", true, "[0,0]", "12.5", "12.5", 4},
        {"date with its time", "d", 10, "", true, "|", "2026.03.15 14:30\n", "2026.03.15", 10},
        {"date to be typed over", "d", 10, "", true, "2025.12.31|", "2026.03.15", "2026.03.15", 10},
        {"date: ISO", "d", 10, "", true, "|", "2026-03-15", "2026.03.15", 10},
        {"date: ISO with its time, over a date", "d", 10, "", true, "2025.12|.31", "2026-03-15 14:30:00", "2026.03.15", 10},
        {"date: the short Hungarian form", "d", 0, "", true, "|", "2026. 3. 15.", "2026.03.15", 10},
        {"nothing acceptable", "n", 10, "", true, "1[2]3", "abc", "123", 0, 1},
        {"not typable", "s", 50, "", false, "k|ód", "xyz", "kód", 0},
        {"not typable number", "", 0, "#,0", false, "[0]", "1 234", "0", 0},
    };
    enum Route { CtrlV, ShiftInsert, Menu };
    for (const Case& c : cases) {
        for (Route r : {CtrlV, ShiftInsert, Menu}) {
            SCOPED_TRACE(std::string(c.name) + (r == CtrlV ? " Ctrl+V" : r == ShiftInsert ? " Shift+Insert" : " menu"));
            const QString t = allit(c.tipus, c.hossz, c.minta, c.elotte);
            mezo->setSzerkesztheto(c.szerkesztheto);
            csengett = 0;
            QApplication::clipboard()->setText(c.vagolap);

            QStringList lenyomva;
            int leutve = 0, valtozott = 0;
            const auto k1 = QObject::connect(mezo, &uctlTrusol::BillentyuLenyomva,
                                             [&](qint16& k, qint16) { lenyomva << QString::number(k); });
            const auto k2 = QObject::connect(mezo, &uctlTrusol::BillentyuLeutve, [&](qint16&) { ++leutve; });
            const auto k3 = QObject::connect(mezo, &uctlTrusol::ErtekValtozott, [&] { ++valtozott; });
            if (r == CtrlV)
                QTest::keyClick(mezo, Qt::Key_V, Qt::ControlModifier);
            else if (r == ShiftInsert)
                QTest::keyClick(mezo, Qt::Key_Insert, Qt::ShiftModifier);
            else
                EXPECT_EQ(testui::editMenuEntry(mezo, "&Paste"), c.szerkesztheto);
            QObject::disconnect(k1);
            QObject::disconnect(k2);
            QObject::disconnect(k3);

            EXPECT_EQ(mezo->Text(), c.utana);
            EXPECT_EQ(mezo->QLineEdit::text(), c.utana);
            EXPECT_EQ(leutve, c.leutve);
            EXPECT_EQ(valtozott, c.utana == t ? 0 : 1);
            EXPECT_EQ(csengett, c.csengett);
            EXPECT_EQ(lenyomva, r == CtrlV         ? QStringList({"17", "86"})
                                : r == ShiftInsert ? QStringList({"16", "45"})
                                                   : QStringList());
            EXPECT_TRUE(mezo->hasFocus());
        }
    }
}

// A drop from another program is a paste: through the field's rules, a
// text where it falls, a number in place of the value, a date named as
// that date; never into a field that takes no typing. It is taken as a
// copy, so the source keeps its text, and the focus stays where it was.
TEST_F(Form, ADropIsAPaste)
{
    struct Case {
        const char* name;
        const char* tipus;
        qint16 hossz;
        const char* minta;
        bool szerkesztheto;
        QString elotte;   // the text, the drop at "|"
        QString ejtett;
        QString utana;
        int csengett = 0;
    };
    const QString hosszu = QStringLiteral("Irodai forgószék, fekete bőr, állítható karfa, gurulós, 5 láb.");
    ASSERT_EQ(hosszu.size(), 62);
    const Case cases[] = {
        {"62 characters into 4", "s", 4, "", true, "|", hosszu, hosszu.left(4)},
        {"62 characters into 50", "s", 50, "", true, "|", hosszu, hosszu.left(50)},
        {"where it falls, the line break a blank", "s", 10, "", true, "ab|cd", "X\nY", "abX Ycd"},
        {"whole forints: letters", "", 0, "#,0", true, "12|34500", "12a 345,5x", "1234500", 1},
        {"whole forints: a decimal part", "", 0, "#,0", true, "12|34500", "1 234,50", "1234500", 1},
        {"whole forints: in place of the value", "", 0, "#,0", true, "12|34500", "2 000 000 Ft", "2000000"},
        {"rate: more than its length", "n", 5, "#0.0", true, "0|,0", "150 000", "0,0", 1},
        {"date: ISO in place of the date", "d", 10, "", true, "2025.1|2.31", "2026-03-15", "2026.03.15"},
        {"date: a digit where it falls", "d", 10, "", true, "2025.1|.31", "2", "2025.12.31"},
        {"not typable", "s", 8, "", false, "|", "571", ""},
        {"not typable number", "", 0, "#,0", false, "|0", "1 234", "0"},
    };
    for (const bool fokuszban : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fokuszban ? ", the field focused" : ", another field focused"));
            QString t = c.elotte;
            const int hely = int(t.indexOf(u'|'));
            t.remove(u'|');
            allit(c.tipus, c.hossz, c.minta, t + u'|');
            mezo->setU_kformat(QString::fromLatin1(c.minta));
            mezo->setSzerkesztheto(c.szerkesztheto);
            QWidget* fokusz = fokuszban ? static_cast<QWidget*>(mezo) : masik;
            fokusz->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(fokusz->hasFocus());
            csengett = 0;
            int valtozott = 0;
            const auto k = QObject::connect(mezo, &uctlTrusol::ErtekValtozott, [&] { ++valtozott; });
            // The place in the text as the field shows it, a number
            // grouped while it has no focus.
            const testui::Dropped d = testui::dropText(mezo, testui::textPoint(mezo, hely), c.ejtett);
            QObject::disconnect(k);
            EXPECT_EQ(mezo->Text(), c.utana);
            EXPECT_EQ(valtozott, c.utana == t ? 0 : 1);
            EXPECT_EQ(csengett, c.csengett);
            EXPECT_EQ(d.entered, c.szerkesztheto);
            EXPECT_EQ(d.taken, c.szerkesztheto);
            if (c.szerkesztheto)
                EXPECT_EQ(d.action, Qt::CopyAction);
            EXPECT_TRUE(fokusz->hasFocus());
            mezo->setU_kformat(QString());
        }
    }
    // A drag that the source lets only move is refused: a text cut at the
    // field's length would be lost at its source.
    allit("s", 4, "", QStringLiteral("|"));
    const testui::Dropped d = testui::dropText(mezo, QPoint(4, 4), hosszu, Qt::MoveAction);
    EXPECT_FALSE(d.taken);
    EXPECT_EQ(mezo->Text(), "");
}

// On a field that takes no typing every menu entry that would change the
// text is disabled, as its keys are refused; copy and select all stay.
// On a typable field the entries are as the line edit makes them.
TEST_F(Form, TheMenuChangesNothingOnAFieldThatTakesNoTyping)
{
    mezo->setU_tipus(QStringLiteral("s"));
    mezo->setU_hossz(8);
    mezo->setText(QStringLiteral("R1"));
    mezo->setCursorPosition(2);
    // Something to undo and to redo.
    QTest::keyClicks(mezo, QStringLiteral("XY"));
    QTest::keyClick(mezo, Qt::Key_Backspace);
    QTest::keySequence(mezo, QKeySequence::Undo);
    ASSERT_EQ(mezo->Text(), "R1XY");
    mezo->setSelection(3, 1);
    QApplication::clipboard()->setText(QStringLiteral("Z"));
    const QMap<QString, bool> gepelheto{{"&Undo", true}, {"&Redo", true},  {"Cu&t", true},      {"&Copy", true},
                                        {"&Paste", true}, {"Delete", true}, {"Select All", true}};
    EXPECT_EQ(testui::editMenuStates(mezo), gepelheto);

    mezo->setSzerkesztheto(false);
    mezo->setSelection(3, 1);
    const QMap<QString, bool> zarolt{{"&Undo", false},  {"&Redo", false},  {"Cu&t", false},      {"&Copy", true},
                                     {"&Paste", false}, {"Delete", false}, {"Select All", true}};
    EXPECT_EQ(testui::editMenuStates(mezo), zarolt);
    for (const char* entry : {"Cu&t", "Delete", "&Undo", "&Redo", "&Paste"}) {
        SCOPED_TRACE(entry);
        mezo->setSelection(3, 1);
        EXPECT_FALSE(testui::editMenuEntry(mezo, entry));
        EXPECT_EQ(mezo->Text(), "R1XY");
    }
    // What reads the text still works.
    mezo->setSelection(3, 1);
    ASSERT_TRUE(testui::editMenuEntry(mezo, "&Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "Y");
    ASSERT_TRUE(testui::editMenuEntry(mezo, "Select All"));
    EXPECT_EQ(mezo->selectedText(), "R1XY");
}

// A pasted character goes through BillentyuLeutve as a typed one: changed
// or dropped there. A paste key swallowed by BillentyuLenyomva pastes
// nothing.
TEST_F(Form, APasteIsTypedThroughTheKeyEvents)
{
    mezo->setU_tipus(QStringLiteral("s"));
    mezo->setU_hossz(4);
    QObject::connect(mezo, &uctlTrusol::BillentyuLeutve, [](qint16& a) {
        if (a == 'a')
            a = 'A';
        if (a == '-')
            a = 0;
    });
    QApplication::clipboard()->setText(QStringLiteral("a-b-c-d-e"));
    QTest::keyClick(mezo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mezo->Text(), "Abcd");

    mezo->setText(QString());
    QObject::connect(mezo, &uctlTrusol::BillentyuLenyomva, [](qint16& k, qint16) {
        if (k == 'V' || k == 45)
            k = 0;
    });
    QTest::keyClick(mezo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(mezo, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(mezo->Text(), "");
}

// Undo, cut, copy and select-all by the keys and by the menu, around a
// paste, which is one undo step of its own.
TEST_F(Form, UndoCutCopyAndSelectAllAroundAPaste)
{
    mezo->setU_tipus(QStringLiteral("s"));
    mezo->setU_hossz(10);
    QClipboard* vagolap = QApplication::clipboard();
    int valtozott = 0;
    QObject::connect(mezo, &uctlTrusol::ErtekValtozott, [&] { ++valtozott; });

    QTest::keyClicks(mezo, QStringLiteral("ab"));
    vagolap->setText(QStringLiteral("cd"));
    QTest::keyClick(mezo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(mezo, QStringLiteral("e"));
    EXPECT_EQ(mezo->Text(), "abcde");
    QTest::keyClick(mezo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mezo->Text(), "abcd");
    ASSERT_TRUE(testui::editMenuEntry(mezo, "&Undo"));
    EXPECT_EQ(mezo->Text(), "ab");
    EXPECT_EQ(valtozott, 6);

    ASSERT_TRUE(testui::editMenuEntry(mezo, "Select All"));
    EXPECT_EQ(mezo->selectedText(), "ab");
    ASSERT_TRUE(testui::editMenuEntry(mezo, "&Copy"));
    EXPECT_EQ(vagolap->text(), "ab");
    ASSERT_TRUE(testui::editMenuEntry(mezo, "Cu&t"));
    EXPECT_EQ(mezo->Text(), "");
    ASSERT_TRUE(testui::editMenuEntry(mezo, "&Paste"));
    EXPECT_EQ(mezo->Text(), "ab");

    vagolap->clear();
    QTest::keyClick(mezo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(mezo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(vagolap->text(), "ab");
    QTest::keyClick(mezo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(mezo->Text(), "");
    EXPECT_EQ(vagolap->text(), "ab");
    QTest::keyClick(mezo, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(mezo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mezo->Text(), "");
    QTest::keyClick(mezo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mezo->Text(), "ab");
}

// A date field is typed over as it shows its date: the first key after
// Tab, a click (a second one too) or a date written by code replaces it;
// the editing keys work in place from where the click put the cursor.
TEST_F(Form, ADateIsTypedOverAfterTabOrAClick)
{
    mezo->setU_tipus(QStringLiteral("d"));
    enum How { Backtab, Click, SecondClick, WrittenByCode };
    const std::pair<How, const char*> hows[] = {
        {Backtab, "Shift+Tab"}, {Click, "click"}, {SecondClick, "second click"}, {WrittenByCode, "written by code"}};
    for (qint16 hossz : {qint16(10), qint16(0)}) {
        for (const auto& [how, name] : hows) {
            SCOPED_TRACE(std::to_string(hossz) + " " + name);
            mezo->setU_hossz(hossz);
            mezo->setText(QStringLiteral("2026.05.20"));
            if (how == Backtab) {
                gomb->setFocus();
                QTest::keyClick(gomb, Qt::Key_Backtab, Qt::ShiftModifier);
                QTest::keyClick(masik, Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                masik->setFocus();
                QTest::mouseClick(mezo, Qt::LeftButton, {}, QPoint(mezo->width() / 3, mezo->height() / 2));
                if (how == SecondClick)
                    QTest::mouseClick(mezo, Qt::LeftButton, {}, QPoint(4, mezo->height() / 2));
                if (how == WrittenByCode) {
                    QTest::keyClick(mezo, Qt::Key_End);
                    mezo->setText(QStringLiteral("2026.05.21"));
                }
            }
            ASSERT_TRUE(mezo->hasFocus());
            QTest::keyClicks(mezo, QStringLiteral("2026.1.31"));
            EXPECT_EQ(mezo->Text(), QStringLiteral("2026.1.31"));
        }
    }
    // Editing keys after a click on the month: from the cursor, in place.
    mezo->setText(QStringLiteral("2026.05.20"));
    masik->setFocus();
    int x = 0;
    while (x < mezo->width() && mezo->cursorPositionAt(QPoint(x, mezo->height() / 2)) < 7)
        ++x;
    QTest::mouseClick(mezo, Qt::LeftButton, {}, QPoint(x + 1, mezo->height() / 2));
    QTest::keyClick(mezo, Qt::Key_Backspace);
    QTest::keyClicks(mezo, QStringLiteral("6"));
    EXPECT_EQ(mezo->Text(), QStringLiteral("2026.06.20"));
}

// A date refused by the field check keeps the focus with the date
// selected, so the date typed next replaces it.
TEST_F(Form, ARefusedDateIsTypedOver)
{
    mezo->setU_tipus(QStringLiteral("d"));
    QObject::connect(mezo, &uctlTrusol::Validate, [&](bool& cancel) { cancel = mezo->Text() == u"2026.13.45"; });
    QTest::keyClicks(mezo, QStringLiteral("2026.13.45"));
    QTest::keyClick(mezo, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(mezo->hasFocus());
    QTest::keyClicks(mezo, QStringLiteral("2026.1.31"));
    EXPECT_EQ(mezo->Text(), QStringLiteral("2026.1.31"));
    QTest::keyClick(mezo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(masik->hasFocus());
}

// A disabled field is drawn in the platform's disabled colours, whatever
// background it was given; an enabled one in its own.
TEST_F(Form, ADisabledFieldLooksDisabled)
{
    const QPalette app = QApplication::palette();
    const QColor tiltott = app.color(QPalette::Disabled, QPalette::Base);
    ASSERT_NE(tiltott, app.color(QPalette::Active, QPalette::Base));
    const auto kozepe = [&] {
        const QImage kep = mezo->grab().toImage();
        return QColor(kep.pixel(kep.width() / 2, kep.height() / 2));
    };
    mezo->setText(QString());
    masik->setFocus();
    for (quint32 szin : {flexgrid::kWindow, quint32(0x00C0FFFF)}) {
        SCOPED_TRACE(szin);
        mezo->setU_inaktivhatszin(szin);
        mezo->setEnabled(false);
        EXPECT_EQ(kozepe(), tiltott);
        mezo->setEnabled(true);
        EXPECT_EQ(kozepe(), flexgrid::toColor(szin, app));
        mezo->setEnabled(false);
        mezo->setHatterSzin(szin);   // written while disabled
        EXPECT_EQ(kozepe(), tiltott);
        mezo->setEnabled(true);
    }
}

TEST_F(Form, TheInputPatternLimitsTheDecimals)
{
    struct Case {
        QString tipus;
        QString minta;
        QString gepelt;
        QString eredmeny;
    };
    const Case cases[] = {
        {"n", "#,0", "12,5", "125"},
        {"n", "#0", "-3.7", "-37"},
        {"n", "#0.00", "1,234", "1,23"},
        {"n", "#0.0", "1,2,3", "1,2"},
        {"", "#0.0", "4,56", "4,5"},
        {"n", "", "1,234", "1,234"},
        {"s", "#0", "a,b", "a,b"},
    };
    for (const Case& c : cases) {
        mezo->setU_tipus(c.tipus);
        mezo->setU_bformat(c.minta);
        mezo->setText(QString());
        QTest::keyClicks(mezo, c.gepelt);
        EXPECT_EQ(mezo->Text(), c.eredmeny) << c.minta.toStdString() << " " << c.gepelt.toStdString();
    }
    // A selected decimal part typed over stays within the pattern.
    mezo->setU_tipus(QStringLiteral("n"));
    mezo->setU_bformat(QStringLiteral("#0.00"));
    mezo->setText(QStringLiteral("1,23"));
    mezo->setSelection(2, 2);
    QTest::keyClicks(mezo, QStringLiteral("45"));
    EXPECT_EQ(mezo->Text(), "1,45");
}

TEST_F(Form, AutomaticSizeFollowsTheLength)
{
    uctlTrusol szabad(&w);   // outside the layout
    uctlTrusol* mezo = &szabad;
    mezo->setWidth(1560);
    const int kezdo = mezo->width();
    mezo->setU_automeret(true);
    EXPECT_EQ(mezo->width(), kezdo);   // no length: the width stands
    mezo->setU_hossz(10);
    const int tiz = mezo->width();
    mezo->setU_hossz(20);
    EXPECT_EQ(mezo->width() - tiz, mezo->fontMetrics().horizontalAdvance(QString(10, u'0')));
    const int magas = mezo->height();
    const int husz = mezo->width();
    QFont nagy = mezo->font();
    nagy.setPointSizeF(nagy.pointSizeF() * 2);
    mezo->setFont(nagy);
    EXPECT_GT(mezo->width(), husz);
    EXPECT_EQ(mezo->height(), magas);
    mezo->setWidth(900);   // a size written later stands
    EXPECT_NEAR(mezo->Width(), 900, 15);
    mezo->setU_automeret(false);
    mezo->setU_hossz(5);
    EXPECT_NEAR(mezo->Width(), 900, 15);
}

TEST_F(Form, WrittenTextsRaiseErtekValtozottOnlyWhenTheyDiffer)
{
    mezo->setU_tipus(QStringLiteral("s"));
    int valtozott = 0;
    QObject::connect(mezo, &uctlTrusol::ErtekValtozott, [&] { ++valtozott; });
    mezo->setText(QStringLiteral("a"));
    mezo->setText(QStringLiteral("a"));
    mezo->setText(QStringLiteral("b"));
    QTest::keyClicks(mezo, QStringLiteral("c"));
    EXPECT_EQ(valtozott, 3);
    EXPECT_EQ(mezo->property("Text").toString(), "bc");
}

TEST_F(Form, ANumberShowsItsPatternOnlyWithoutTheFocus)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    mezo->setU_tipus(QStringLiteral("n"));
    mezo->setU_kformat(QStringLiteral("#,0.00"));
    mezo->setText(QStringLiteral("1234,5"));
    EXPECT_EQ(mezo->QLineEdit::text(), "1234,5");
    masik->setFocus();
    QApplication::processEvents();
    const QString g = QLocale().groupSeparator();
    EXPECT_EQ(mezo->QLineEdit::text(), QStringLiteral("1") + g + QStringLiteral("234,50"));
    EXPECT_EQ(mezo->Text(), "1234,5");
    QLocale::setDefault(QLocale::c());
}

// Amounts up to the stored limit, typed and left, show grouped to the last
// digit, and a field narrower than the text shows its start.
TEST_F(Form, ALongAmountShowsWholeAndFromItsStart)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    mezo->setU_tipus(QString());
    mezo->setU_bformat(QStringLiteral("#,0"));
    mezo->setU_kformat(QStringLiteral("#,0"));
    mezo->setAlignmentCode(1);
    mezo->setFixedWidth(ui::twipsToPixelsX(1680));   // the register's amount fields
    const struct {
        const char* typed;
        const char* shown;   // "_" for the grouping blank
    } cases[] = {
        {"123456789012", "123_456_789_012"},
        {"1234567890123", "1_234_567_890_123"},
        {"99999999999999", "99_999_999_999_999"},
        {"9999999999999", "9_999_999_999_999"},
        {"-1234567890123", "-1_234_567_890_123"},
        {"1 234 567 890 123", "1_234_567_890_123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        mezo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        mezo->selectAll();
        QTest::keyClicks(mezo, QString::fromLatin1(c.typed));
        masik->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(mezo->QLineEdit::text(), QString::fromLatin1(c.shown).replace(u'_', QLocale().groupSeparator()));
        EXPECT_EQ(mezo->Text(), QString::fromLatin1(c.typed));
        // The line edit keeps its cursor in sight: the start shows.
        EXPECT_EQ(mezo->cursorPosition(), 0);
    }
    // Written by code while the field has no focus, too.
    mezo->setText(QStringLiteral("1234567890123"));
    EXPECT_EQ(mezo->cursorPosition(), 0);
    QLocale::setDefault(QLocale::c());
}

// Tab into a filled number field selects its whole text, also when the field
// shows it grouped or with other decimals, so typing replaces it.
TEST_F(Form, TabIntoAFormattedNumberSelectsItsText)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    struct Case {
        const char* format;
        const char* value;
        Qt::FocusReason reason;
    };
    for (const Case& c : {Case{"#,0", "100000", Qt::TabFocusReason}, Case{"#0.0", "14,5", Qt::BacktabFocusReason},
                          Case{"#0.0", "0", Qt::TabFocusReason}, Case{"", "7", Qt::TabFocusReason}}) {
        SCOPED_TRACE(c.value);
        mezo->setU_tipus(QStringLiteral("n"));
        mezo->setU_bformat(QString::fromLatin1(c.format));
        mezo->setU_kformat(QString::fromLatin1(c.format));
        mezo->setText(QString::fromLatin1(c.value));
        masik->setFocus();
        QApplication::processEvents();
        mezo->setFocus(c.reason);
        QApplication::processEvents();
        EXPECT_EQ(mezo->QLineEdit::text(), QString::fromLatin1(c.value));
        EXPECT_EQ(mezo->selectedText(), QString::fromLatin1(c.value));
        QTest::keyClicks(mezo, QStringLiteral("12"));
        EXPECT_EQ(mezo->Text(), "12");
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(Form, ValidateKeepsTheFocusAndStopsAButtonsClick)
{
    bool tilt = true;
    int validate = 0, lost = 0, click = 0;
    QObject::connect(mezo, &uctlTrusol::Validate, [&](bool& cancel) {
        ++validate;
        cancel = tilt;
    });
    QObject::connect(mezo, &uctlTrusol::LostFocus, [&] { ++lost; });
    QObject::connect(gomb, &QPushButton::clicked, [&] { ++click; });

    masik->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(mezo->hasFocus());
    EXPECT_EQ(validate, 1);
    EXPECT_EQ(lost, 0);

    QTest::mouseClick(gomb, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(click, 0);
    EXPECT_TRUE(mezo->hasFocus());
    EXPECT_EQ(validate, 2);
    EXPECT_EQ(lost, 0);

    tilt = false;
    QTest::mouseClick(gomb, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(click, 1);
    EXPECT_EQ(validate, 3);   // once for the press, not again for the focus
    EXPECT_EQ(lost, 1);
}

} // namespace
