#pragma once
// The WidgetComp component ("WidgetComp", CompID 256): a cog's top-level
// widgets (the game's screens). It enters the GUI system when it gets its
// owner, relays the frame's drawing and the GUI's mouse events to its
// widgets, and keeps the layout-editing state (edit mode, selected widget).
// The owner cog receives the widgets' "Enter" calls.

#include <string>
#include <vector>

#include "zaxel/Component.h"

class GuiSystem;
class Widget;

class WidgetComp : public Component {
 public:
  static constexpr uint32_t kCompID = 256;

  WidgetComp() = default;
  // Deletes the widgets and leaves the GUI system.
  ~WidgetComp() override;
  WidgetComp(const WidgetComp&) = delete;
  WidgetComp& operator=(const WidgetComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner and joins the GUI system's list.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "WidgetComp"; }

  // The component owns the widget from then on.
  void AddWidget(Widget* widget) { mWidgets.push_back(widget); }
  // Layout on every widget with the graphics module's GUI system.
  void Layout();
  // Each widget drawn, then updated with the real-time delta.
  void Draw(GuiSystem& gui);
  void HitTest(bool& covered, int32_t x, int32_t y);
  void MouseMove(int32_t x, int32_t y);
  // Then the selection is dropped.
  void MouseUp(int32_t x, int32_t y);
  // In edit mode every widget tests for selection first; the press goes to
  // the widgets in order until one takes it.
  void MouseDown(int32_t x, int32_t y);
  // The edit mode on the selected widget, when there are both.
  void ApplyEdit(int32_t dx, int32_t dy);
  void SetSelected(Widget* widget) { mSelected = widget; }
  Widget* GetSelected() const { return mSelected; }
  void SetEditMode(int32_t mode) { mEditMode = mode; }
  int32_t GetEditMode() const { return mEditMode; }
  void SaveLayouts();
  const std::vector<Widget*>& GetWidgets() const { return mWidgets; }

  // Stored and streamed; the GUI never opens it.
  std::string ConfigFile;

 private:
  Widget* mSelected = nullptr;
  int32_t mEditMode = 0;
  std::vector<Widget*> mWidgets;
  bool mRegistered = false;
};
