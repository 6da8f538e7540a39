// The static recordset: every row read, moved through by position.

#include "Recordset.h"

#include "Error.h"

namespace ado {

Recordset::Recordset(QList<FieldInfo> fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

void Recordset::moveNext()
{
    if (pos_ < rows_.size())
        ++pos_;
}

void Recordset::movePrevious()
{
    if (pos_ >= 0)
        --pos_;
}

int Recordset::indexOf(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::checkRow() const
{
    if (rows_.isEmpty() || pos_ < 0 || pos_ >= rows_.size())
        throw Error(QStringLiteral("Nincs aktuális rekord: a rekordmutató a rekordhalmaz elején vagy végén áll."),
                    QStringLiteral("ado.Recordset"));
}

Field Recordset::field(int index) const
{
    if (index < 0 || index >= fields_.size())
        throw Error(QStringLiteral("Nincs %1. sorszámú mező a rekordhalmazban.").arg(index),
                    QStringLiteral("ado.Recordset"));
    return Field(this, index);
}

Field Recordset::field(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Nincs ilyen nevű mező a rekordhalmazban: %1").arg(name),
                    QStringLiteral("ado.Recordset"));
    return Field(this, i);
}

QVariant Recordset::value(int index) const
{
    return field(index).value();
}

QVariant Recordset::value(const QString& name) const
{
    return field(name).value();
}

QString Field::name() const
{
    return rs_->fields_.at(index_).name;
}

int Field::type() const
{
    return rs_->fields_.at(index_).type;
}

int Field::definedSize() const
{
    return rs_->fields_.at(index_).definedSize;
}

QVariant Field::value() const
{
    rs_->checkRow();
    return rs_->rows_.at(rs_->pos_).value(index_);
}

bool Field::isNull() const
{
    return value().isNull();
}

} // namespace ado
