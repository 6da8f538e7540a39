/*
 * Finds a dBase file whatever the letter case of its name, opens it with shapelib and checks its
 * length against the header before collecting the field descriptions. next() then walks the
 * records in order, skipping deleted ones and decoding each field from CP852. Any fault set by the
 * constructor makes next() return false.
 */
#include "Dbf.h"

#include "Conversion.h"
#include "platform/ado/Files.h"

#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

namespace server::dbf {

Reader::Reader(const QString& folder, const QString& file)
    : wanted_(ado::folderFile(folder, file))
{
    path_ = ado::findFileNoCase(folder, file);
    if (path_.isEmpty()) {
        fault_ = Fault::Missing;
        return;
    }
    // shapelib opens a file only under a ".dbf" or ".DBF" ending.
    QString openPath = path_;
    // Takes the name's last four characters, so "adat.DbF" matches neither ending and is copied
    // into the temporary folder first.
    const QString suffix = QFileInfo(path_).fileName().right(4);
    if (suffix != QLatin1String(".dbf") && suffix != QLatin1String(".DBF")) {
        openPath = tmp_.filePath(QStringLiteral("adat.dbf"));
        if (!tmp_.isValid() || !QFile::copy(path_, openPath)) {
            fault_ = Fault::Unreadable;
            return;
        }
    }
    DBFHandle h = DBFOpen(QFile::encodeName(openPath).constData(), "rb");
    if (!h) {
        fault_ = Fault::NotDbase;
        return;
    }
    // Kept before the length check, so the destructor closes the file even when it proves
    // Truncated.
    handle_ = h;
    // For example, a 65-byte header and ten 30-byte records need at least 365 bytes; qint64 keeps
    // the product from overflowing int.
    const qint64 expected = qint64(h->nHeaderLength) + qint64(h->nRecordLength) * h->nRecords;
    if (h->nRecordLength <= 0 || QFileInfo(openPath).size() < expected) {
        fault_ = Fault::Truncated;
        return;
    }
    const int nFields = DBFGetFieldCount(h);
    for (int i = 0; i < nFields; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        Field f;
        DBFGetFieldInfo(h, i, name, &f.width, &f.decimals);
        f.name = QString::fromLatin1(name).trimmed();
        fields_ << f;
    }
    records_ = DBFGetRecordCount(h);
}

Reader::~Reader()
{
    if (handle_)
        DBFClose(static_cast<DBFHandle>(handle_));
}

bool Reader::next(QStringList* values)
{
    if (fault_ != Fault::None)
        return false;
    const auto h = static_cast<DBFHandle>(handle_);
    // record_ starts at -1, so the first call reads record 0.
    while (++record_ < records_) {
        if (DBFIsRecordDeleted(h, record_))
            continue;
        values->clear();
        for (int i = 0; i < fields_.size(); ++i) {
            const char* raw = DBFReadStringAttribute(h, record_, i);
            if (!raw) {
                fault_ = Fault::BadRecord;
                return false;
            }
            *values << period::decodeCp852(QByteArray(raw)).trimmed();
        }
        return true;
    }
    return false;
}

} // namespace server::dbf
