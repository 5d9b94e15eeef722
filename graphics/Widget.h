#pragma once
// The widget tree of the GUI: Widget is the interface every widget offers
// (events, per-frame update, drawing, layout, mouse, layout editing),
// RectWidget the placed widget with a rectangle that the mouse is tested
// against. Widgets are values: copies share textures through references.
//
// In the calls below, owner is the cog that owns the widget component and
// comp the component; x and y are screen pixels.

#include <cstdint>
#include <string>

#include "graphics/Pixel.h"
#include "zaxel/Color.h"
#include "zaxel/Rect.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelMath.h"

class Cog;
class GuiSystem;
class WidgetComp;

class Widget {
 public:
  virtual void Show() { visible = true; }
  virtual void Hide() { visible = false; }
  virtual bool SetVisible(bool show) {
    visible = show;
    return show;
  }
  // A pressed widget was released.
  virtual void OnRelease(Cog* owner, WidgetComp* comp) {}
  virtual void OnClick(Cog* owner, WidgetComp* comp) {}
  virtual void OnMouseEnter(Cog* owner, WidgetComp* comp) {}
  virtual void OnMouseLeave(Cog* owner, WidgetComp* comp) {}
  // The mouse moved inside the hovered widget while it is pressed.
  virtual void OnDrag(Cog* owner, WidgetComp* comp) {}
  // Per-frame animation; the seconds are not used.
  virtual void Update(float seconds) = 0;
  // Offsets in relative units: the parent's position point.
  virtual void Draw(GuiSystem& gui, float offsetX, float offsetY) = 0;
  // After loading, before the first draw.
  virtual void Layout(GuiSystem& gui) = 0;
  virtual void MouseMove(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) = 0;
  virtual void MouseUp(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) = 0;
  // True when the press was taken.
  virtual bool MouseDown(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) = 0;
  // Picks the widget for layout editing.
  virtual void EditSelect(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) {}
  // 1 move, 2 resize, 3 anchor, 4 make relative.
  virtual void Edit(int32_t mode, int32_t dx, int32_t dy) {}
  virtual void HitTest(bool& covered, int32_t x, int32_t y) {}
  // Writes the widget's layout file (the game's screens do).
  virtual void SaveLayout() {}
  virtual ~Widget() = default;

  bool visible = true;
  std::string Name = "Default";
};

// The layout-editing modes of Widget::Edit.
enum EditMode : int32_t {
  kEditOff = 0,
  kEditMove = 1,
  kEditResize = 2,
  kEditAnchor = 3,
  kEditRelative = 4
};

class RectWidget : public Widget, public Serializable {
 public:
  void MouseMove(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  void MouseUp(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  bool MouseDown(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  void EditSelect(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  void Edit(int32_t mode, int32_t dx, int32_t dy) override;

  // The widget keys: Name, Alignment, ScreenAlign, Position, Size.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // Position and Size into relative units.
  void MakeRelative();
  // The point in 0..1 units of the rectangle; an empty side gives 0.
  Vector3 ToRelative(int32_t x, int32_t y) const;
  bool Contains(int32_t x, int32_t y) const;
  const Rect& GetRect() const { return rect; }

  int32_t Alignment = 0;
  int32_t ScreenAlign = 0;
  ::Pixel Position{true, 0.0f, 0.0f};
  ::Pixel Size{true, 100.0f, 100.0f};

 protected:
  // The placement of every draw: makes Position relative, computes rect
  // at the offset and sets the widget transform; returns the position used.
  ::Pixel Place(GuiSystem& gui, float offsetX, float offsetY);
  // The rectangle of the stored Position and Size, without offset.
  void ComputeStoredRect(GuiSystem& gui);
  // "Enter" (entered, Name) on the owner cog.
  void SendEnter(Cog* owner, bool entered) const;

  Rect rect;
  bool hovered = false;
  bool pressed = false;
};

// A colour that moves toward a goal in ten per-frame steps.
struct HighlightAnimation {
  static constexpr int32_t kSteps = 10;

  // Restarts from the colour reached so far.
  void Start(const Color& from, const Color& goal) {
    step = (goal - from) / float(kSteps);
    count = 0;
    animating = true;
  }
  // One step on the colour; false once the animation has ended.
  bool Advance(Color& color) {
    if (!animating) return false;
    color += step;
    if (++count >= kSteps) animating = false;
    return true;
  }

  Color step;
  bool animating = false;
  int32_t count = 0;
};
