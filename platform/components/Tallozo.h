#pragma once

#include <QString>

namespace components {

// The browse-and-pick component. The main program holds one instance for
// the process and gives it its marker letter while the main window loads.
class Tallozo {
public:
    static Tallozo& folyamatPeldany();

    void setJelzobetu(const QString& betu) { jelzobetu_ = betu; }
    QString Jelzobetu() const { return jelzobetu_; }

private:
    QString jelzobetu_;
};

} // namespace components
