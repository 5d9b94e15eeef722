#pragma once
// Window: the container widget and the base of every screen. It draws its
// background, then its visible children in the order added, each placed
// from the window's position point; it passes the mouse to its visible
// children and covers its own rectangle in the hit test (a window without
// a background covers what its visible children cover). A hidden window
// draws nothing, passes nothing and covers nothing.

#include <vector>

#include "graphics/Texture.h"
#include "graphics/Widget.h"
#include "zaxel/Color.h"

class Window : public RectWidget {
 public:
  Window() { visible = false; }

  void Update(float seconds) override;
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  // The background texture from its name, then every child.
  void Layout(GuiSystem& gui) override;
  void MouseMove(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  void MouseUp(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  bool MouseDown(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  // Its own rectangle first, then every child: the last hit is selected.
  void EditSelect(Cog* owner, WidgetComp* comp, int32_t x, int32_t y) override;
  void HitTest(bool& covered, int32_t x, int32_t y) override;

  // The widget keys, then WindowName, TexColor, TextureRect, texture;
  // screens call these first and then handle their members.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // The window does not own its children (DeleteChildren deletes them).
  void AddChild(Widget* widget) { children.push_back(widget); }
  void DeleteChildren();
  const std::vector<Widget*>& GetChildren() const { return children; }
  // Off: the window draws only its children (the game's containers).
  void SetBackground(bool draw) { mDrawBackground = draw; }

  std::string WindowName = "Window";
  TextureRef texture;
  Color TexColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rect TextureRect;

 protected:
  std::vector<Widget*> children;

 private:
  bool mDrawBackground = true;
};
