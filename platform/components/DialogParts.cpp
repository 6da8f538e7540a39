#include "DialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace components {

QDialogButtonBox* closeButtonBox(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Bezárás"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

EditorPlace::EditorPlace(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

bool EditorPlace::mayLeave()
{
    return !editor_ || editor_->elhagyhato();
}

TablaSzerkeszto* EditorPlace::replace(ado::Connection& cn, const server::schema::Table& table, TablaSzabalyok rules,
                                      int rowLimit)
{
    delete editor_;
    editor_ = new TablaSzerkeszto(cn, table, std::move(rules), rowLimit, this);
    layout()->addWidget(editor_);
    return editor_;
}

} // namespace components
