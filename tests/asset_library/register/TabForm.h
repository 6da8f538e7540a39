/*
 * Builds a bare widget carrying the register form's object name, an inventory-number field and a
 * five-page tab widget. Page 1 gets a scrolling panel with a hidden caption and a hidden
 * right-aligned number field, a scroll bar and an OK button. Page 4 gets a grid, a hidden cell
 * editor, a hidden search box and another OK button. Every position and size is given in twips and
 * turned into pixels by the ui converters. The controls are public fields, so tests can hand the
 * widget to the accessories binding, put an asset id into the number field's tag, and drive the
 * tabs and grid directly.
 */
#pragma once

#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>

// A stand-in of the register form with the controls of its descriptive and
// accessories tabs, named as on the form, places in twips.
class TabForm : public QWidget {
public:
    // Tabs are added in a fixed order, and only pages 1 and 4 receive controls. The tests select
    // index 4 for the accessories.
    TabForm()
    {
        setObjectName(QStringLiteral("VidrolTorzs"));
        resize(ui::twipsToPixelsX(14145), ui::twipsToPixelsY(7245));
        leltsz = new trusol::uctlTrusol(this);
        leltsz->setObjectName(QStringLiteral("Uc_Leltsz"));
        leltsz->setU_tipus(QStringLiteral("s"));
        tab = new QTabWidget(this);
        tab->setObjectName(QStringLiteral("SSTab1"));
        tab->setGeometry(ui::twipsToPixelsX(90), ui::twipsToPixelsY(1755), ui::twipsToPixelsX(14010),
                         ui::twipsToPixelsY(5460));
        for (const char* c : {"Vidrol eszközök (1)", "Leíró adatok (2)", "Gép adatai", "Immaterális javak adatai",
                              "Tartozékok adatai (3)"})
            tab->addTab(new QWidget, QString::fromUtf8(c));
        QWidget* lap1 = tab->widget(1);
        pic = new QWidget(lap1);
        pic->setObjectName(QStringLiteral("Pic1"));
        pic->setGeometry(px(90), py(405), px(13515), py(4515));
        pic->setFocusPolicy(Qt::StrongFocus);
        gordito = new QScrollBar(Qt::Vertical, lap1);
        gordito->setObjectName(QStringLiteral("VScroll1"));
        gordito->setGeometry(px(13635), py(405), px(285), py(4560));
        leirRendben = new QPushButton(QStringLiteral("Rendben"), lap1);
        leirRendben->setObjectName(QStringLiteral("Leirrendben"));
        leirRendben->setGeometry(px(90), py(4995), px(13515), py(375));
        labx0 = new QLabel(pic);
        labx0->setObjectName(QStringLiteral("Labx_0"));
        labx0->setGeometry(px(45), py(45), px(2085), py(240));
        labx0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labx0->hide();
        ucc0 = new trusol::uctlTrusol(pic);
        ucc0->setObjectName(QStringLiteral("Ucc_mx_0"));
        ucc0->setGeometry(px(2160), 0, px(1560), py(285));
        ucc0->setU_automeret(true);
        // Built as the register builds it: a number field, right-aligned.
        ucc0->setAlignmentCode(1);
        ucc0->setText(QStringLiteral("0,00"));
        ucc0->hide();

        QWidget* lap4 = tab->widget(4);
        grid = new flexgrid::FlexGrid(lap4);
        grid->setObjectName(QStringLiteral("Grd1"));
        // The grid has no fixed column, so column 0 is an ordinary data column.
        grid->setFixedCols(0);
        grid->setGeometry(px(90), py(360), px(13830), py(4560));
        gm1 = new trusol::uctlTrusol(lap4);
        gm1->setObjectName(QStringLiteral("Ucc_Gm1"));
        gm1->hide();
        kereso = new QLineEdit(lap4);
        kereso->setObjectName(QStringLiteral("TxtKer"));
        kereso->hide();
        tartRendben = new QPushButton(QStringLiteral("Rendben"), lap4);
        tartRendben->setObjectName(QStringLiteral("Tartrendben"));
        tartRendben->setGeometry(px(90), py(4995), px(13785), py(375));
    }
    // Short forms of the twips converters, used for the controls placed on the pages.
    static int px(int tw) { return ui::twipsToPixelsX(tw); }
    static int py(int tw) { return ui::twipsToPixelsY(tw); }

    trusol::uctlTrusol* leltsz;
    QTabWidget* tab;
    QWidget* pic;
    QScrollBar* gordito;
    QPushButton* leirRendben;
    QLabel* labx0;
    trusol::uctlTrusol* ucc0;
    flexgrid::FlexGrid* grid;
    trusol::uctlTrusol* gm1;
    QLineEdit* kereso;
    QPushButton* tartRendben;
};
