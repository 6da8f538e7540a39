#pragma once

#include "TablaSzerkeszto.h"

#include <QWidget>

class QDialog;
class QDialogButtonBox;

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

} // namespace components
