/*
 * Passes GUI events on to a list of owned widgets, kept in the order they were added. SetOwner
 * joins the GUI system and the destructor leaves it. For layout editing, MouseDown lets widgets
 * call back into SetSelected, ApplyEdit works on that selection, and MouseUp ends it. Streaming
 * covers the fields named in Fields, not the widgets.
 */
#include "graphics/WidgetComp.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "graphics/Widget.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr uint32_t kVersion = 0;

GuiSystem* Gui() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->GetGuiSystem() : nullptr;
}

}  // namespace

WidgetComp::~WidgetComp() {
  for (Widget* widget : mWidgets) delete widget;
  mWidgets.clear();
  // A component that never joined the GUI system has nothing to leave.
  if (!mRegistered) return;
  if (GuiSystem* gui = Gui()) gui->RemoveWidgetComp(this);
}

template <class A>
void WidgetComp::Fields(A& a) {
  a("ConfigFile", ConfigFile);
}

void WidgetComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void WidgetComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void WidgetComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void WidgetComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void WidgetComp::SetOwner(Cog* owner) {
  mOwner = owner;
  GuiSystem* gui = Gui();
  // A second call changes the owner without joining twice; if there was no GUI system, a later
  // call tries again.
  if (gui && !mRegistered) {
    gui->AddWidgetComp(this);
    mRegistered = true;
  }
}

void WidgetComp::Layout() {
  GuiSystem* gui = Gui();
  if (!gui) return;
  for (Widget* widget : mWidgets) widget->Layout(*gui);
}

void WidgetComp::Draw(GuiSystem& gui) {
  CoreEngine* core = CoreEngine::Instance();
  float seconds = core ? float(core->GetCoreTimer().GetDelta()) : 0.0f;
  for (Widget* widget : mWidgets) {
    // Drawing comes before updating, so an animation step made here shows in the next frame.
    widget->Draw(gui, 0.0f, 0.0f);
    widget->Update(seconds);
  }
}

void WidgetComp::HitTest(bool& covered, int32_t x, int32_t y) {
  for (Widget* widget : mWidgets) widget->HitTest(covered, x, y);
}

void WidgetComp::MouseMove(int32_t x, int32_t y) {
  for (Widget* widget : mWidgets) widget->MouseMove(mOwner, this, x, y);
}

void WidgetComp::MouseUp(int32_t x, int32_t y) {
  for (Widget* widget : mWidgets) widget->MouseUp(mOwner, this, x, y);
  mSelected = nullptr;
}

void WidgetComp::MouseDown(int32_t x, int32_t y) {
  if (mEditMode != 0) {
    // There is no early exit: where widgets overlap, the last one to call SetSelected wins. The
    // press below is still delivered in edit mode.
    for (Widget* widget : mWidgets) widget->EditSelect(mOwner, this, x, y);
  }
  for (Widget* widget : mWidgets) {
    // Earlier widgets take precedence for presses, while moves and releases reach every widget.
    if (widget->MouseDown(mOwner, this, x, y)) break;
  }
}

void WidgetComp::ApplyEdit(int32_t dx, int32_t dy) {
  if (mEditMode != 0 && mSelected) mSelected->Edit(mEditMode, dx, dy);
}

void WidgetComp::SaveLayouts() {
  for (Widget* widget : mWidgets) widget->SaveLayout();
}
