// The grid's click handling: the editors are hidden and the event gate
// opened; opening the cell editor on an editable cell comes with the
// editors themselves.

#include "Toltx.h"

void Toltx::GrdxKattintas()
{
    szerkesztokElrejtese();
    if (!EsemenyFuthat)
        EsemenyFuthat = true;
}
