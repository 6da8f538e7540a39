// Printer set-up, the self-closing notice and the default-printer class,
// with a fake printer list and a fake default-printer backend.

#include "FixedBorderCheck.h"
#include "Scripted.h"

#include "main_program/tools/cSetDfltPrinter.h"
#include "main_program/tools/frmkesz.h"
#include "main_program/tools/frmprinter.h"
#include "main_program/tools/modprinter.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using tools::frmprinter;

namespace {

// Records every name it is asked to set as default, even refused ones. It refuses when refuse is
// set or the name is not listed; otherwise it changes current.
class FakeBackend : public tools::DefaultPrinterBackend {
public:
    QStringList printers;
    QString current;
    QStringList calls;
    bool refuse = false;
    QString defaultPrinter() override { return current; }
    bool setDefaultPrinter(const QString& name) override
    {
        calls << name;
        if (refuse || !printers.contains(name))
            return false;
        current = name;
        return true;
    }
};

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        backend = std::make_shared<FakeBackend>();
        backend->printers = {QStringLiteral("Irodai"), QStringLiteral("Raktár HP"), QStringLiteral("PDF")};
        backend->current = QStringLiteral("Raktár HP");
        tools::setDefaultPrinterBackend(backend);
        // Both the printer list and the default are read live from the backend, so a test changes
        // them by editing backend's fields.
        tools::setNyomtatoForras({[this] { return backend->printers; }, [this] { return backend->current; }});
        tools::programNyomtatoTorles();
    }
    void TearDown() override
    {
        tools::setDefaultPrinterBackend({});
        tools::setNyomtatoForras({});
        tools::setProgramInditas({}, {});
        tools::programNyomtatoTorles();
        scripted::reset();
    }
    static QString kijelolt(frmprinter& w)
    {
        const auto s = w.lstprinterek->selectedItems();
        // Empty unless exactly one item is selected.
        return s.size() == 1 ? s.first()->text() : QString();
    }
    static QStringList lista(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    std::shared_ptr<FakeBackend> backend;
    ui::ScriptedResponder boxes;
};

TEST_F(PrinterTest, FillPrinterList)
{
    QListWidget l;
    l.addItem(QStringLiteral("régi"));
    // The old item "régi" is gone afterwards, because the list must equal the printers exactly.
    EXPECT_TRUE(tools::FillPrinterList(&l));
    EXPECT_EQ(lista(&l), backend->printers);
    backend->printers.clear();
    // An empty printer list still counts as success and shows a single placeholder item.
    EXPECT_TRUE(tools::FillPrinterList(&l));
    EXPECT_EQ(lista(&l), QStringList{QStringLiteral("(Nincs nyomtató installálva)")});
    // A source that throws makes the fill report failure.
    tools::setNyomtatoForras({[]() -> QStringList { throw std::runtime_error("nyomtatósor"); }, {}});
    EXPECT_FALSE(tools::FillPrinterList(&l));
}

TEST_F(PrinterTest, OpensWithTheProgramsPrinterAndRefreshes)
{
    frmprinter w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nyomtatók beállítása"));
    // On opening, the program's printer is the selected item and appears in the status panel.
    EXPECT_EQ(lista(w.lstprinterek), backend->printers);
    EXPECT_EQ(kijelolt(w), QStringLiteral("Raktár HP"));
    EXPECT_EQ(w.sb1Panel1->text(), QStringLiteral("Raktár HP"));
    EXPECT_TRUE(w.cmdbeall->isHidden());
    EXPECT_TRUE(w.cmdprop->isHidden());
    EXPECT_EQ(w.cmdadd->toolTip(), QStringLiteral("Új nyomtató hozzáadása"));
    EXPECT_EQ(w.cmddefault->toolTip(), QStringLiteral("Alapértelmezett nyomtatóvá teszi a kijelöltet"));

    // The system's default changes: the program keeps its own printer.
    backend->current = QStringLiteral("PDF");
    // The refresh keeps the program's own printer selected even though the system default is now
    // PDF.
    QTest::mouseClick(w.cmdfresh, Qt::LeftButton);
    EXPECT_EQ(kijelolt(w), QStringLiteral("Raktár HP"));
    // Removed outside the program: nothing selected, the status line unchanged.
    backend->printers.removeAll(QStringLiteral("Raktár HP"));
    // After the printer is removed, nothing is selected, but the status panel still names it and
    // no message appears.
    QTest::mouseClick(w.cmdfresh, Qt::LeftButton);
    EXPECT_EQ(lista(w.lstprinterek), backend->printers);
    EXPECT_EQ(kijelolt(w), QString());
    EXPECT_EQ(w.sb1Panel1->text(), QStringLiteral("Raktár HP"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PrinterTest, DefaultButton)
{
    frmprinter w;
    w.show();
    // Nothing selected.
    w.lstprinterek->clearSelection();
    // With nothing selected, the only result is one message box; the status panel keeps "Raktár
    // HP".
    QTest::mouseClick(w.cmddefault, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Kérem válasszon egy nyomtatót a listából."));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Üzenet"));
    EXPECT_EQ(w.sb1Panel1->text(), QStringLiteral("Raktár HP"));

    // A printer: the user's default and the program's printer, then the
    // notice, which closes itself.
    boxes.clear();
    w.lstprinterek->setCurrentRow(0);
    QString notice;
    // The click runs the notice modally, so this zero timer fires inside its loop and reads both
    // labels.
    QTimer::singleShot(0, &w, [&] {
        if (auto* k = qobject_cast<tools::frmkesz*>(QApplication::activeModalWidget()))
            notice = k->Label1->text() + u'|' + k->Label2->text();
    });
    // Row 0 is "Irodai". It becomes the backend's default, the program's printer and the status
    // text, and the form stays open.
    QTest::mouseClick(w.cmddefault, Qt::LeftButton);
    EXPECT_EQ(notice, QStringLiteral("Sikeres...|Irodai"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(backend->current, QStringLiteral("Irodai"));
    EXPECT_EQ(tools::programNyomtato(), QStringLiteral("Irodai"));
    EXPECT_EQ(w.sb1Panel1->text(), QStringLiteral("Irodai"));
    EXPECT_TRUE(w.isVisible());

    // The backend refuses: an error and no notice; nothing changes.
    backend->refuse = true;
    // Row 2 is "PDF". The backend refuses it, so an error box appears, no notice opens, and the
    // earlier "Irodai" stays everywhere.
    w.lstprinterek->setCurrentRow(2);
    notice.clear();
    QTimer::singleShot(0, &w, [&] {
        if (qobject_cast<tools::frmkesz*>(QApplication::activeModalWidget()))
            notice = QStringLiteral("shown");
    });
    QTest::mouseClick(w.cmddefault, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt"));
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(tools::programNyomtato(), QStringLiteral("Irodai"));
    EXPECT_EQ(w.sb1Panel1->text(), QStringLiteral("Irodai"));
}

TEST_F(PrinterTest, NoticeClosesItself)
{
    tools::frmkesz k;
    EXPECT_EQ(k.windowTitle(), QStringLiteral("Üzenet"));
    EXPECT_EQ(k.Label1->text(), QStringLiteral("Sikeres..."));
    // The border check runs once exec() has shown the dialog.
    QTimer::singleShot(0, &k, [&k] { testui::expectFixedBorderWithoutMinimise(&k); });
    EXPECT_EQ(k.exec(), QDialog::Accepted);   // returns by itself
}

TEST_F(PrinterTest, PageSetupCancelledGivesZeroMargins)
{
    frmprinter w;
    // Margins start at 7, so zeros after cancelling show that they were reset and not left alone.
    w.margoBal = w.margoFelso = w.margoJobb = w.margoAlso = 7;
    bool volt = false;
    QTimer::singleShot(0, &w, [&] {
        if (auto* d = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget())) {
            volt = true;
            d->reject();
        }
    });
    QTest::mouseClick(w.cmdlapbeall, Qt::LeftButton);
    EXPECT_TRUE(volt);
    EXPECT_EQ(w.margoBal, 0);
    EXPECT_EQ(w.margoFelso, 0);
    EXPECT_EQ(w.margoJobb, 0);
    EXPECT_EQ(w.margoAlso, 0);
}

TEST_F(PrinterTest, ClosingWritesThePrinterEveryTime)
{
    // The unary plus turns each captureless lambda into a function pointer, so all three share one
    // type in the list. They close by button, by Escape and by close().
    for (const auto bezar : {+[](frmprinter* w) { QTest::mouseClick(w->cmdkilep, Qt::LeftButton); },
                             +[](frmprinter* w) { QTest::keyClick(w, Qt::Key_Escape); },
                             +[](frmprinter* w) { w->close(); }}) {
        registry::removeKey(QStringLiteral("SOFTWARE\\Dorn-Vek"));
        // A QPointer, since the form may delete itself on closing; processEvents lets that happen,
        // and deleting null is harmless.
        QPointer<frmprinter> w = new frmprinter;
        w->show();
        bezar(w);
        QApplication::processEvents();
        // The program's printer, not the system default, must be stored after each way of closing.
        EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Zumerak"),
                                 QStringLiteral("PrinterDevice")),
                  QStringLiteral("Raktár HP"));
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        delete w.data();
    }
}

TEST_F(PrinterTest, ListIsYellowWhileItHasTheFocus)
{
    frmprinter w;
    w.show();
    QApplication::setActiveWindow(&w);
    const QColor normal = w.palette().color(QPalette::Base);
    // Focus events are sent directly. The list turns light yellow on focus in and gets back the
    // window's base colour on focus out.
    QFocusEvent be(QEvent::FocusIn);
    QApplication::sendEvent(w.lstprinterek, &be);
    EXPECT_EQ(w.lstprinterek->palette().color(QPalette::Base), QColor(0xff, 0xff, 0xc0));
    QFocusEvent ki(QEvent::FocusOut);
    QApplication::sendEvent(w.lstprinterek, &ki);
    EXPECT_EQ(w.lstprinterek->palette().color(QPalette::Base), normal);
}

TEST_F(PrinterTest, AddPrinterTool)
{
    // Each case lists the tools found on the path and the command line that must be started, as
    // the file name plus arguments. When both tools exist, system-config-printer wins over
    // xdg-open.
    const struct {
        QStringList onPath;
        const char* started;   // "" when nothing can start
    } cases[] = {
        {{}, ""},
        {{QStringLiteral("xdg-open")}, "xdg-open http://localhost:631/admin"},
        {{QStringLiteral("xdg-open"), QStringLiteral("system-config-printer")}, "system-config-printer"},
        {{QStringLiteral("gnome-control-center")}, "gnome-control-center printers"},
    };
    for (const auto& c : cases) {
        QStringList started;
        tools::setProgramInditas(
            [&](const QString& n) { return c.onPath.contains(n) ? QStringLiteral("/usr/bin/") + n : QString(); },
            [&](const QString& p, const QStringList& a) {
                started << (QStringList{p.section(u'/', -1)} + a).join(u' ');
                return true;
            });
        // The call reports success exactly when some command was started.
        EXPECT_EQ(tools::ShowAddPrinterWizard(), !QByteArray(c.started).isEmpty());
        EXPECT_EQ(started.join(u';'), QString::fromUtf8(c.started));
    }
    // A tool that cannot start gives way to the next one.
    tools::setProgramInditas([](const QString& n) { return QStringLiteral("/usr/bin/") + n; },
                             [](const QString& p, const QStringList&) { return p.endsWith(QLatin1String("xdg-open")); });
    EXPECT_TRUE(tools::ShowAddPrinterWizard());
}

TEST_F(PrinterTest, DefaultPrinterClass)
{
    {
        tools::cSetDfltPrinter p;
        // Asking for the current default succeeds without calling the backend. An empty name fails
        // without a call, while an unknown name is tried and fails.
        EXPECT_TRUE(p.SetPrinterAsDefault(QStringLiteral("Raktár HP")));   // already the default
        EXPECT_TRUE(backend->calls.isEmpty());
        EXPECT_FALSE(p.SetPrinterAsDefault(QString()));
        EXPECT_FALSE(p.SetPrinterAsDefault(QStringLiteral("Nincs ilyen")));
        EXPECT_EQ(backend->current, QStringLiteral("Raktár HP"));
    }
    // Destroyed without a change: nothing done.
    EXPECT_EQ(backend->calls, QStringList{QStringLiteral("Nincs ilyen")});

    backend->calls.clear();
    {
        tools::cSetDfltPrinter p;
        EXPECT_TRUE(p.SetPrinterAsDefault(QStringLiteral("PDF")));
        EXPECT_EQ(backend->current, QStringLiteral("PDF"));
        // Setting the same printer again makes no further backend call, so the calls hold only PDF
        // and the restore.
        EXPECT_TRUE(p.SetPrinterAsDefault(QStringLiteral("PDF")));
    }
    EXPECT_EQ(backend->current, QStringLiteral("Raktár HP"));   // restored
    EXPECT_EQ(backend->calls, (QStringList{QStringLiteral("PDF"), QStringLiteral("Raktár HP")}));

    // No default at creation: the change stays.
    backend->current.clear();
    {
        tools::cSetDfltPrinter p;
        EXPECT_TRUE(p.SetPrinterAsDefault(QStringLiteral("Irodai")));
    }
    EXPECT_EQ(backend->current, QStringLiteral("Irodai"));
}

} // namespace
