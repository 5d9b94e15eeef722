// The hover text a unit shows for the unit under the cursor.

#include "logic/units/UnitComp.h"

void UnitComp::ShowHoverInfo(SelectComp*) {}
