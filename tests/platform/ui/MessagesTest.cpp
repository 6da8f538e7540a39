/*
 * Checks the message-box layer: ask, error, info and show build a ui::Message and pass it either
 * to a ScriptedResponder, which records every box and answers from a queue, or to a real
 * QMessageBox. Responders nest by scope and restore the one before them, and setResponder({})
 * sends boxes to the screen. Real boxes are inspected from a zero-delay timer that fires inside
 * their modal loop, then closed by clicking a button. The ErrorLog tests point the log at a
 * temporary file with setErrorLogFile, throw an ado::Error and show it from inside the catch block
 * so that currentErrorDescription can see it, then read the file back.
 */
#include "platform/ui/Messages.h"

#include "BoxGuard.h"
#include "platform/ado/Error.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/ErrorLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(Messages, ScriptedResponderRecordsBoxesAndAnswersFromItsQueue)
{
    // While r exists, every box goes to it instead of the screen; answer queues the reply for the
    // next box.
    ui::ScriptedResponder r;
    r.answer(QMessageBox::No);
    // The queued No makes ask return false and leaves the queue empty.
    EXPECT_FALSE(ui::ask(QStringLiteral("Biztos, hogy lezárja a 2024. évet?")));
    // Queue empty: the default answer, the box's first button.
    EXPECT_TRUE(ui::ask(QStringLiteral("Még egyszer?"), QStringLiteral("Megerősítés")));
    ui::error(QStringLiteral("Nincs kapcsolat."));
    ui::info(QStringLiteral("Az értékcsökkenések 2024.01.31-ig elszámolva!"), QStringLiteral("Üzenet"));

    // Four boxes are recorded in call order, each with its title, text, buttons and icon; the
    // first has the default question title because no title was given.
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
    // Each case gives the buttons, the requested default and the answer the responder must return
    // with an empty queue: the requested default when it is one of the buttons, otherwise the
    // box's first button, as each row shows.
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

    // The default title is shared state, so it is saved and restored before the check, which keeps
    // later tests unaffected.
    const QString before = ui::defaultTitle();
    ui::setDefaultTitle(QStringLiteral("Vidroldllproj"));
    // An empty title takes the default title set just before.
    ui::show(ui::Message{QString(), QStringLiteral("cím nélkül")});
    ui::setDefaultTitle(before);
    EXPECT_EQ(r.boxes().last().title, QStringLiteral("Vidroldllproj"));
}

TEST(Messages, NestedRespondersRestoreTheOuterOne)
{
    ui::ScriptedResponder outer;
    {
        ui::ScriptedResponder inner;
        // Only the innermost responder receives boxes; when it is destroyed, outer must be
        // reinstated, so the later box goes there and outer never sees the inner one.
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
    // The text contains HTML tags, and the box must show it unchanged, as plain text.
    const bool yes = ui::ask(QStringLiteral("<b>Törli?</b>"));
    EXPECT_FALSE(yes);
    EXPECT_TRUE(marked);
    EXPECT_EQ(shownText, QStringLiteral("<b>Törli?</b>"));
    // Sorting keeps the check independent of the order in which the box lays out its buttons.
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
        // The title is measured in the box's own font made bold, which this check takes as the
        // title bar's font.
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

// The engine's words of a failure reach the box's details part, never its
// sentence: from the failure being handled when the box tells it, or given.
TEST(Messages, AFailuresDetailGoesToTheDetailsPart)
{
    // One failure with a description, a source name and an engine detail; the detail may appear
    // only in Message::detail, never in the text.
    const ado::Error failure(QStringLiteral("A bejelentkezés nem sikerült: hibás felhasználónév vagy jelszó."),
                             QStringLiteral("ado.Connection"), 0,
                             QStringLiteral("FATAL: password authentication failed for user \"kata\""));
    struct Case {
        const char* name;
        std::function<void()> show;
        bool detailed;
    };
    // Inside a catch block, a box whose text contains the handled failure's description gets that
    // failure's detail; a box with unrelated text gets none even while the failure is being
    // handled.
    const Case cases[] = {
        {"the description, handled",
         [] { ui::error(ui::currentErrorDescription()); }, true},
        {"the description within a longer text, handled",
         [] { ui::error(QStringLiteral("A(z) \"ceg\" adatbázishoz nem sikerült kapcsolódni.\n") + ui::currentErrorDescription()); },
         true},
        {"another text, handled", [] { ui::info(QStringLiteral("Kész."), QStringLiteral("Üzenet")); }, false},
    };
    for (const Case& c : cases) {
        ui::ScriptedResponder boxes;
        try {
            // Throwing and catching here makes failure the exception being handled while c.show
            // runs.
            throw failure;
        } catch (...) {
            c.show();
        }
        ASSERT_EQ(boxes.boxes().size(), 1) << c.name;
        const ui::Message& m = boxes.boxes().first();
        EXPECT_FALSE(m.text.contains(QStringLiteral("FATAL"))) << c.name;
        EXPECT_EQ(m.detail, c.detailed ? failure.detail() : QString()) << c.name;
    }
    // Outside a handler only a detail given reaches the box.
    ui::ScriptedResponder boxes;
    ui::error(failure.description());
    // The fourth argument gives the detail explicitly; nullptr is the parent.
    ui::error(failure.description(), QStringLiteral("Hiba!"), nullptr, QStringLiteral("részletek"));
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].detail, QString());
    EXPECT_EQ(boxes.boxes()[1].detail, QStringLiteral("részletek"));

    // A real box shows it in its details part.
    QString shownDetail, shownText;
    const testui::BoxGuard guard;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownDetail = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    // Clearing the responder makes this a real QMessageBox, which the timer queued above reads and
    // closes.
    ui::setResponder({});
    ui::error(failure.description(), QStringLiteral("Hiba!"), nullptr, failure.detail());
    EXPECT_EQ(shownText, failure.description());
    EXPECT_EQ(shownDetail, failure.detail());
}

// The program's log: what was told and the engine's words, the user's
// alone, never a password.
TEST(ErrorLog, WritesTheDetailPrivatelyWithoutPasswords)
{
    // The log path passes through two folders that do not exist yet, so they must be created when
    // the log is written.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("uj/Naplo/hibanaplo.log"));
    // Set before any box and reset to an empty path afterwards, so later tests do not write to
    // this file.
    ui::setErrorLogFile(file);
    {
        ui::ScriptedResponder boxes;
        try {
            throw ado::Error(QStringLiteral("A mentés nem sikerült."), QStringLiteral("Backup"), 0,
                             QStringLiteral("pg_dump: error: connection failed; Password=titok-1;PGPASSWORD=titok-2 x"));
        } catch (...) {
            // Told twice (description, then its box): logged once.
            ui::error(ui::currentErrorDescription());
        }
        // A plain box outside a handler writes nothing, so the file ends up with one line.
        ui::error(QStringLiteral("Kész."));
    }
    ui::setErrorLogFile(QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    // That line holds the source in brackets, the description and, after a bar, the engine detail
    // with both password values removed.
    ASSERT_EQ(lines.size(), 1) << log.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[Backup] A mentés nem sikerült. | pg_dump: error: connection failed")))
        << lines[0].toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("titok"))) << log.toStdString();
    // Any permission bit beyond owner read and write fails the check, and the created folders must
    // have no group or other bits at all.
    EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    for (const QString& folder : {QDir(dir.path()).filePath(QStringLiteral("uj")), QFileInfo(file).absolutePath()})
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther),
                  QFileDevice::Permissions())
            << folder.toStdString();
}

// Two losses with the same words, each told in its own box, are two lines.
TEST(ErrorLog, SameDetailToldAgainLaterIsWrittenAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Naplo/hibanaplo.log"));
    ui::setErrorLogFile(file);
    {
        ui::ScriptedResponder boxes;
        // Each pass throws a new failure with the same words and shows it in its own box, so each
        // pass is logged.
        for (int i = 0; i < 2; ++i) {
            try {
                throw ado::Error(QStringLiteral("Megszakadt a kapcsolat."), QStringLiteral("Lista"), 0,
                                 QStringLiteral("server closed the connection unexpectedly (57P01)"));
            } catch (...) {
                ui::error(ui::currentErrorDescription());
            }
        }
    }
    ui::setErrorLogFile(QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_EQ(log.split(u'\n', Qt::SkipEmptyParts).size(), 2) << log.toStdString();
}

} // namespace

