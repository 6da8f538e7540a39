#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Reading the older program's dBase files: the file found whatever the
// letter case of its name, checked whole before a record is read, its
// records taken as CP852 text. Deleted records are skipped.
namespace server::dbf {

struct Field {
    QString name;   // as the header writes it, blanks trimmed
    int width = 0;
    int decimals = 0;
};

class Reader {
public:
    enum class Fault {
        None,
        Missing,      // no such file in the folder
        Unreadable,   // it could not be copied to be opened
        NotDbase,     // shapelib does not take it
        Truncated,    // shorter than its header says
        BadRecord,    // a record could not be read (recordNumber())
    };

    // Opens `file` of `folder`, the letter case of the name ignored.
    Reader(const QString& folder, const QString& file);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Fault fault() const { return fault_; }
    // The file found ("" when it is missing) and the one looked for.
    QString path() const { return path_; }
    QString wanted() const { return wanted_; }
    const QList<Field>& fields() const { return fields_; }

    // The next record that is not deleted, every field as trimmed text;
    // false after the last one, or at a record that cannot be read (fault()
    // BadRecord).
    bool next(QStringList* values);
    // 1-based, of the record last read (or the one that could not be).
    int recordNumber() const { return record_ + 1; }

private:
    Fault fault_ = Fault::None;
    QString path_, wanted_;
    QList<Field> fields_;
    QTemporaryDir tmp_;
    void* handle_ = nullptr;
    int record_ = -1;
    int records_ = 0;
};

} // namespace server::dbf
