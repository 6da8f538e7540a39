#include "DialogParts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace components {

QDialogButtonBox* closeButtonBox(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Bezárás"));
    // Close has the reject role, and reject runs through done(), where TableEditorDialog may
    // refuse to close.
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

EditorPlace::EditorPlace(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    // replace adds each editor to this layout, so the layout must exist from construction.
    l->setContentsMargins(0, 0, 0, 0);
}

bool EditorPlace::mayLeave()
{
    return !editor_ || editor_->elhagyhato();
}

TablaSzerkeszto* EditorPlace::replace(ado::Connection& cn, const server::schema::Table& table, TablaSzabalyok rules,
                                      int rowLimit)
{
    // replace asks nothing itself: the old editor is deleted at once, so callers ask mayLeave
    // first.
    delete editor_;
    editor_ = new TablaSzerkeszto(cn, table, std::move(rules), rowLimit, this);
    layout()->addWidget(editor_);
    return editor_;
}

TableEditorDialog::TableEditorDialog(ado::Connection& cn, QWidget* parent, const QString& name,
                                     const QString& title, QSize size, int listWidth)
    : QDialog(parent), cn_(cn)
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(size);

    lstTablak = new QListWidget(this);
    lstTablak->setObjectName(QStringLiteral("lstTablak"));
    lstTablak->setMaximumWidth(listWidth);
    hely_ = new EditorPlace(this);
    gombok_ = closeButtonBox(this);
}

void TableEditorDialog::layOut(QWidget* header)
{
    auto* fo = new QHBoxLayout;
    fo->addWidget(lstTablak);
    fo->addWidget(hely_, 1);
    auto* l = new QVBoxLayout(this);
    if (header)
        l->addWidget(header);
    l->addLayout(fo, 1);
    l->addWidget(gombok_);
}

void TableEditorDialog::done(int r)
{
    // Every ending that passes through done, the Close button and the Escape key included, is
    // stopped while the editor refuses to be left.
    if (!hely_->mayLeave())
        return;
    QDialog::done(r);
}

} // namespace components
