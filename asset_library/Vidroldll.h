#pragma once

#include "Export.h"

#include <QObject>
#include <QVariant>

namespace ado { class Connection; }

// The library's one public class: takes the connection, operator and
// language from its caller and opens the library's forms by name.
class VIDROLDLL_EXPORT Vidroldll : public QObject {
    Q_OBJECT
public:
    Vidroldll();
    ~Vidroldll() override;

    void setConnection(ado::Connection* c);
    ado::Connection* connection() const;
    void setKezeloid(qint32 k);
    qint32 kezeloid() const;
    void setNyelv(const QString& n);
    QString nyelv() const;

    // Finds or loads a form by name and calls one member of it; see the
    // class documentation in Vidroldll.cpp. Never throws.
    bool Show(const QString& FormNev, const QVariant& PubPropertyName = QString(),
              QVariant* PubPropertyValue = nullptr, const QVariant& ParamX = QString());
};
