#pragma once
// The widgets that send commands: Button (a GUI-texture background with a
// highlight and centred text), Image (a picture, or a cell of the icon
// sheet) and IconCell (a cell of the icon sheet). Their commands go out as
// named functions on the channel "Menu".

#include <string>

#include "graphics/Texture.h"
#include "graphics/Widget.h"
#include "zaxel/Color.h"

// No number: the command is sent with an empty block.
constexpr int32_t kNoCommandNumber = -1;

class Button : public RectWidget {
 public:
  // "Menu" Command, while the GUI's commands are enabled.
  void OnClick(Cog* owner, WidgetComp* comp) override;
  void OnMouseEnter(Cog* owner, WidgetComp* comp) override;
  void OnMouseLeave(Cog* owner, WidgetComp* comp) override;
  void Update(float seconds) override;
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  void Layout(GuiSystem& gui) override;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // Not in the file: a number sent with the command when it is not -1
  // (the game's prompts and player rows set it).
  void SetCommandNumber(int32_t number) { mCommandNumber = number; }
  int32_t GetCommandNumber() const { return mCommandNumber; }
  const Color& GetHighlightColor() const { return mHighlightColor; }
  const Color& GetTextColor() const { return mTextColor; }

  Rect BackRect;
  Rect ForeRect;
  std::string Text;
  int32_t Font = 0;
  int32_t Texture = 0;
  std::string Command;

 private:
  void Animate(const Color& highlightGoal, const Color& textGoal);

  Color mHighlightColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color mTextColor{1.0f, 1.0f, 1.0f, 1.0f};
  HighlightAnimation mHighlight;
  HighlightAnimation mTextFade;
  int32_t mCommandNumber = kNoCommandNumber;
};

class Image : public RectWidget {
 public:
  // "Menu" Command, whether or not the GUI's commands are enabled; again
  // at every move inside the image while the button stays down.
  void OnClick(Cog* owner, WidgetComp* comp) override;
  void OnDrag(Cog* owner, WidgetComp* comp) override;
  void Update(float seconds) override {}
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  // The rectangle, the texture from FileName, relative units.
  void Layout(GuiSystem& gui) override;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // Not in the file: a cell of the icon sheet drawn instead of the
  // texture when it is not -1 (the game's colour markers).
  void SetIcon(int32_t icon) { mIcon = icon; }
  int32_t GetIcon() const { return mIcon; }

  std::string Command;
  TextureRef texture;
  Color TexColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rect TextureRect;
  std::string FileName;

 private:
  int32_t mIcon = -1;
};

class IconCell : public RectWidget {
 public:
  // While the GUI's commands are enabled: "Menu" Command (with
  // CommandNumber unless it is -1), then Command on the owner cog.
  void OnClick(Cog* owner, WidgetComp* comp) override;
  void OnMouseEnter(Cog* owner, WidgetComp* comp) override;
  void OnMouseLeave(Cog* owner, WidgetComp* comp) override;
  void Update(float seconds) override;
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  void Layout(GuiSystem& gui) override;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // Name and Command both.
  void SetCommand(const std::string& command);
  const Color& GetCurrentColor() const { return mCurrentColor; }
  bool IsHighlighted() const { return mHighlighted; }

  static constexpr int32_t kCellSize = 64;

  Color BaseColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Stored and streamed; the cell does not draw it.
  TextureRef texture;
  std::string Command;
  int32_t CommandNumber = kNoCommandNumber;
  int32_t Icon = 0;
  // Stored and streamed for the game.
  int32_t Cell = 0;

 private:
  Color mCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};
  HighlightAnimation mHighlight;
  bool mHighlighted = false;
};
