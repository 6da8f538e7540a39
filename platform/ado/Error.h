#pragma once

// The error of the data-access layer and of the stored procedures.

#include <QString>
#include <stdexcept>

namespace ado {

// A failure of the data-access layer or of a stored procedure. The
// description is what the operator is shown; the source names the
// component or procedure that raised it; the detail keeps the engine's own
// text where the description puts it in other words. A lost connection to
// the server says so (connectionLost), so that no caller passes it over in
// silence.
// Its type information lives in the platform library alone (the
// destructor is its key function), so the program and the asset library
// catch what the other throws.
class __attribute__((visibility("default"))) Error : public std::runtime_error {
public:
    Error(const QString& description, const QString& source = QStringLiteral("ado"),
          int nativeError = 0, const QString& detail = QString(), bool connectionLost = false);
    ~Error() override;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;

    QString description() const { return description_; }
    QString source() const { return source_; }
    int nativeError() const { return nativeError_; }
    QString detail() const { return detail_; }
    bool connectionLost() const { return connectionLost_; }

private:
    QString description_;
    QString source_;
    int nativeError_;
    QString detail_;
    bool connectionLost_ = false;
};

} // namespace ado
