#include "platform/ui/Messages.h"

#include "BoxGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Messages, ScriptedResponderRecordsBoxesAndAnswersFromItsQueue)
{
    ui::ScriptedResponder r;
    r.answer(QMessageBox::No);
    EXPECT_FALSE(ui::ask(QStringLiteral("Biztos, hogy lezárja a 2024. évet?")));
    // Queue empty: the default answer, the box's first button.
    EXPECT_TRUE(ui::ask(QStringLiteral("Még egyszer?"), QStringLiteral("Megerősítés")));
    ui::error(QStringLiteral("Nincs kapcsolat."));
    ui::info(QStringLiteral("Az értékcsökkenések 2024.01.31-ig elszámolva!"), QStringLiteral("Üzenet"));

    ASSERT_EQ(r.boxes().size(), 4);
    EXPECT_EQ(r.boxes()[0].title, QStringLiteral("Kérdés"));
    EXPECT_EQ(r.boxes()[0].text, QStringLiteral("Biztos, hogy lezárja a 2024. évet?"));
    EXPECT_EQ(r.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(r.boxes()[0].icon, QMessageBox::Question);
    EXPECT_EQ(r.boxes()[1].title, QStringLiteral("Megerősítés"));
    EXPECT_EQ(r.boxes()[2].title, QStringLiteral("Hiba!"));
    EXPECT_EQ(r.boxes()[2].buttons, QMessageBox::Ok);
    EXPECT_EQ(r.boxes()[2].icon, QMessageBox::Critical);
    EXPECT_EQ(r.boxes()[3].title, QStringLiteral("Üzenet"));
}

TEST(Messages, DefaultAnswerAndTitle)
{
    struct Case {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton def;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok},
        {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Ok},
        {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Yes},
        {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Retry},
        {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoButton, QMessageBox::Abort},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes},   // not one of its buttons
    };
    ui::ScriptedResponder r;
    for (const Case& c : cases) {
        ui::Message m{QStringLiteral("t"), QStringLiteral("x"), c.buttons, QMessageBox::NoIcon, c.def};
        EXPECT_EQ(ui::show(m), c.expected);
    }

    const QString before = ui::defaultTitle();
    ui::setDefaultTitle(QStringLiteral("Vidroldllproj"));
    ui::show(ui::Message{QString(), QStringLiteral("cím nélkül")});
    ui::setDefaultTitle(before);
    EXPECT_EQ(r.boxes().last().title, QStringLiteral("Vidroldllproj"));
}

TEST(Messages, NestedRespondersRestoreTheOuterOne)
{
    ui::ScriptedResponder outer;
    {
        ui::ScriptedResponder inner;
        ui::error(QStringLiteral("belső"));
        EXPECT_EQ(inner.boxes().size(), 1);
    }
    ui::error(QStringLiteral("külső"));
    ASSERT_EQ(outer.boxes().size(), 1);
    EXPECT_EQ(outer.boxes()[0].text, QStringLiteral("külső"));
}

// A real box (no responder): Hungarian buttons, plain text, marked as the
// service's own; closed here by clicking its No button.
TEST(Messages, RealBoxHasHungarianButtons)
{
    QStringList texts;
    bool marked = false;
    QString shownText;
    const testui::BoxGuard guard;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        marked = ui::isMessageBox(box);
        shownText = box->text();
        EXPECT_TRUE(ui::boxJustClosed());   // open
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        box->button(QMessageBox::No)->click();
    });
    const bool yes = ui::ask(QStringLiteral("<b>Törli?</b>"));
    EXPECT_FALSE(yes);
    EXPECT_TRUE(marked);
    EXPECT_EQ(shownText, QStringLiteral("<b>Törli?</b>"));
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Igen"), QStringLiteral("Nem")}));
}

TEST(Messages, RealBoxIsWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("A számítógép IP címe");
    int width = 0;
    int titleWidth = 0;
    const testui::BoxGuard guard;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QFont f = box->font();
        f.setBold(true);
        titleWidth = QFontMetrics(f).horizontalAdvance(title);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    ui::info(QStringLiteral("192.0.2.2"), title);
    EXPECT_GT(titleWidth, 0);
    EXPECT_GE(width, titleWidth + 100);   // the title bar's icon and buttons beside it
}

} // namespace
