/*
 * Gives placed widgets their mouse handling, layout editing, placement and XML keys. Place turns
 * the stored Position and Size into rect, and the mouse tests read that rect, so a hit is judged
 * against the most recent placement. The hovered and pressed flags carry state from one mouse
 * event to the next and decide which On... hook a derived widget gets.
 */
#include "graphics/Widget.h"

#include "graphics/GuiSystem.h"
#include "graphics/WidgetComp.h"
#include "platform/win32/Win32.h"
#include "zaxel/Cog.h"
#include "zaxel/Param.h"

// ---- mouse ----

bool RectWidget::Contains(int32_t x, int32_t y) const {
  // PtInRect counts the left and top edges as inside and the right and bottom edges as outside, so
  // widgets that share an edge are not both hit, and an empty rect contains nothing.
  const win32::RECT area{rect.left, rect.top, rect.right, rect.bottom};
  return win32::PtInRect(&area, win32::POINT{x, y});
}

void RectWidget::SendEnter(Cog* owner, bool entered) const {
  if (!owner) return;
  Param block(entered, Name);
  owner->CallFunction("Enter", block);
}

// One move causes at most one of enter, drag and leave, so the move that enters does not drag.
// Leaving keeps pressed set: a pointer that returns with the button down enters first and drags
// from the next move on.
void RectWidget::MouseMove(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  bool inside = Contains(x, y);
  if (inside && !hovered) {
    hovered = true;
    SendEnter(owner, true);
    OnMouseEnter(owner, comp);
  } else if (inside && pressed) {
    OnDrag(owner, comp);
  } else if (!inside && hovered) {
    hovered = false;
    SendEnter(owner, false);
    OnMouseLeave(owner, comp);
  }
}

void RectWidget::MouseUp(Cog* owner, WidgetComp* comp, int32_t, int32_t) {
  // The position is ignored, so a press that began inside is released even when the pointer has
  // left the rectangle.
  if (!pressed) return;
  pressed = false;
  OnRelease(owner, comp);
}

bool RectWidget::MouseDown(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  if (!Contains(x, y)) return false;
  pressed = true;
  OnClick(owner, comp);
  return true;
}

// ---- layout editing ----

void RectWidget::EditSelect(Cog*, WidgetComp* comp, int32_t x, int32_t y) {
  if (visible && comp && Contains(x, y)) comp->SetSelected(this);
}

void RectWidget::Edit(int32_t mode, int32_t dx, int32_t dy) {
  switch (mode) {
    case kEditMove:
      // From the bottom-right corner the axes run the other way.
      if (ScreenAlign == GuiSystem::kFromBottomRight) {
        Position.Move(-dx, -dy);
      } else {
        Position.Move(dx, dy);
      }
      break;
    case kEditResize:
      Size.Move(dx, dy);
      break;
    case kEditAnchor:
      // 0 and 1 alternate; 2 becomes 3, which nothing places.
      Alignment += 1;
      if (Alignment == GuiSystem::kBottomRight) Alignment = GuiSystem::kCentre;
      MakeRelative();
      break;
    case kEditRelative:
      MakeRelative();
      break;
    default:
      break;
  }
}

// ---- placement ----

void RectWidget::MakeRelative() {
  Position.ToRelative();
  Size.ToRelative();
}

Vector3 RectWidget::ToRelative(int32_t x, int32_t y) const {
  // With left 100 and right 300, x = 150 gives 50 / 200 = 0.25. Points outside are not clamped and
  // give values below 0 or above 1.
  int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  float fx = width != 0 ? float(x - rect.left) / float(width) : 0.0f;
  float fy = height != 0 ? float(y - rect.top) / float(height) : 0.0f;
  return Vector3(fx, fy, 0.0f);
}

::Pixel RectWidget::Place(GuiSystem& gui, float offsetX, float offsetY) {
  ::Pixel absolute = Position.OffsetRelative(offsetX, offsetY);
  // Both calls take the same offset position, which keeps the rectangle the mouse is tested
  // against in step with the quad that is drawn.
  gui.ComputeScreenRect(Alignment, ScreenAlign, rect, absolute, Size);
  gui.SetWidgetTransform(ScreenAlign, absolute, Size);
  return absolute;
}

void RectWidget::ComputeStoredRect(GuiSystem& gui) {
  gui.ComputeScreenRect(Alignment, ScreenAlign, rect, Position, Size);
}

// ---- layout files ----

void RectWidget::WriteXML(XMLWriter& writer) {
  writer.Write("Name", Name);
  writer.Write("Alignment", Alignment);
  writer.Write("ScreenAlign", ScreenAlign);
  writer.Write("Position", Position);
  writer.Write("Size", Size);
}

void RectWidget::ReadXML(XMLReader& reader) {
  reader.Read("Name", Name);
  reader.Read("Alignment", Alignment);
  reader.Read("ScreenAlign", ScreenAlign);
  reader.Read("Position", Position);
  reader.Read("Size", Size);
}
