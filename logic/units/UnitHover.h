#pragma once
// The hover text: what the local player's current unit can expect from the
// unit or resource under the mouse, shown in the tool-tip window.

#include "logic/screens/ToolTips.h"

class SelectComp;
class UnitComp;

// The tool tip of the hovered cog as seen by the own unit: its display
// name and, for a queen, its description, threat and side; for a resource,
// what gathering it brings and whether the own unit can gather it. Any
// other kind gives the name alone.
ToolTipInfo HoverInfo(const UnitComp& own, SelectComp& hovered);
