/*
 * Passes update, draw, layout, mouse and edit calls from a window down to its children, which may
 * be windows themselves, so one call walks a whole tree. A hidden window stops these walks at
 * once, except for layout. Drawing adds each window's position to the offset it hands down.
 */
#include "graphics/Window.h"

#include "graphics/GuiSystem.h"

void Window::Update(float seconds) {
  if (!visible) return;
  for (Widget* child : children) {
    if (child->visible) child->Update(seconds);
  }
}

void Window::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  if (!visible) return;
  Place(gui, offsetX, offsetY);
  if (mDrawBackground) {
    gui.SetTexture(texture);
    gui.DrawQuadRect(Alignment, TextureRect, TexColor);
  }
  // The child offsets below read Position after this call. With an offset of 100 and a Position.X
  // of 20, children draw from 120.
  MakeRelative();
  for (Widget* child : children) {
    if (child->visible) child->Draw(gui, offsetX + Position.X, offsetY + Position.Y);
  }
}

void Window::Layout(GuiSystem& gui) {
  texture.Reload();
  for (Widget* child : children) child->Layout(gui);
}

void Window::MouseMove(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  if (!visible) return;
  for (Widget* child : children) {
    if (child->visible) child->MouseMove(owner, comp, x, y);
  }
}

void Window::MouseUp(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  if (!visible) return;
  for (Widget* child : children) {
    if (child->visible) child->MouseUp(owner, comp, x, y);
  }
}

bool Window::MouseDown(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  if (!visible) return false;
  // Children are asked in the order added, and the first to take the press keeps it from its later
  // siblings.
  for (Widget* child : children) {
    if (child->visible && child->MouseDown(owner, comp, x, y)) return true;
  }
  return false;
}

void Window::EditSelect(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {
  if (!visible) return;
  RectWidget::EditSelect(owner, comp, x, y);
  for (Widget* child : children) child->EditSelect(owner, comp, x, y);
}

// A window without a background (a container) covers only what its
// visible children cover: its own rectangle is never laid out.
void Window::HitTest(bool& covered, int32_t x, int32_t y) {
  // The flag is only ever raised here, so the caller starts it at false and can share it between
  // several tests.
  if (!visible) return;
  if (mDrawBackground) {
    if (Contains(x, y)) covered = true;
    return;
  }
  for (Widget* child : children) {
    if (child->visible) child->HitTest(covered, x, y);
  }
}

void Window::DeleteChildren() {
  // Each child must come from new and stand in the list once; a widget that is a member of a
  // screen must not be in it.
  for (Widget* child : children) delete child;
  children.clear();
}

void Window::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("WindowName", WindowName);
  writer.Write("TexColor", TexColor);
  writer.Write("TextureRect", TextureRect);
  writer.Write("texture", texture);
}

void Window::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("WindowName", WindowName);
  reader.Read("TexColor", TexColor);
  reader.Read("TextureRect", TextureRect);
  reader.Read("texture", texture);
}
