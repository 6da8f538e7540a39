#pragma once

#include "TablaSzerkeszto.h"

#include <QDialog>
#include <QWidget>

class QDialogButtonBox;
class QListWidget;

namespace components {

// The "&Bezárás" button box of the components' windows; it rejects the
// dialog.
QDialogButtonBox* closeButtonBox(QDialog* dialog);

// The place of the one table editor a window shows at a time.
class EditorPlace : public QWidget {
public:
    explicit EditorPlace(QWidget* parent);

    TablaSzerkeszto* editor() const { return editor_; }
    // True with no editor, or when the current one may be left (it may ask
    // the operator about unsaved changes).
    bool mayLeave();
    // A new editor of the table in place of the current one; the caller
    // loads it.
    TablaSzerkeszto* replace(ado::Connection& cn, const server::schema::Table& table, TablaSzabalyok rules,
                             int rowLimit);

private:
    TablaSzerkeszto* editor_ = nullptr;
};

// A window of table editors: a list of tables, beside it the editor of the
// chosen one, "&Bezárás" below. It closes only when the editor may be left.
class TableEditorDialog : public QDialog {
    Q_OBJECT
public:
    TablaSzerkeszto* szerkeszto() const { return hely_->editor(); }

protected:
    // The list (lstTablak) is made empty, listWidth wide at the most.
    TableEditorDialog(ado::Connection& cn, QWidget* parent, const QString& name, const QString& title,
                      QSize size, int listWidth);
    // Lays the window out, with header (when given) above the list.
    void layOut(QWidget* header = nullptr);
    void done(int r) override;

    ado::Connection& cn_;
    QListWidget* lstTablak;
    EditorPlace* hely_;

private:
    QDialogButtonBox* gombok_;
};

} // namespace components
