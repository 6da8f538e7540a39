// The data layer's failure: the operator's text, its source, the engine's
// code and words.

#include "Error.h"

namespace ado {

Error::~Error() = default;

Error::Error(const QString& description, const QString& source, int nativeError, const QString& detail,
             bool connectionLost)
    : std::runtime_error(description.toStdString()),
      description_(description),
      source_(source),
      nativeError_(nativeError),
      detail_(detail),
      connectionLost_(connectionLost)
{
}

} // namespace ado
