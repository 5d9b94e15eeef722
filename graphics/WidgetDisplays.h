#pragma once
// The widgets that show values: TextLabel (text over a background cut from
// the controls texture), ProgressBar (a fill of the bars texture that eases
// toward its target) and Toggle (a check box with a label).

#include <string>

#include "graphics/Widget.h"
#include "zaxel/Color.h"

class TextLabel : public RectWidget {
 public:
  void Update(float seconds) override {}
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  void Layout(GuiSystem& gui) override { MakeRelative(); }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  Rect TextureRect;
  Color FontColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::string Text;
  // 0 centred, 1 wrapped from the top-left (the modes of DrawText).
  int32_t FontAlign = 0;
  int32_t Font = 0;
};

class ProgressBar : public RectWidget {
 public:
  static constexpr int32_t kCellSize = 16;
  // Per frame, not per second.
  static constexpr float kStep = 0.05f;
  static constexpr float kSnapDistance = 0.1f;

  // Moves the value toward the target.
  void Update(float seconds) override;
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  void Layout(GuiSystem& gui) override { ComputeStoredRect(gui); }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // The fraction to reach; the bar eases toward it.
  void SetValue(float target) { mTarget = target; }
  float GetValue() const { return mValue; }
  float GetTarget() const { return mTarget; }

  Color TexColor{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t Bar = 0;

 private:
  float mValue = 0.5f;
  float mTarget = 0.5f;
  ::Pixel mBarSize;
};

class Toggle : public RectWidget {
 public:
  static constexpr int32_t kCellSize = 64;
  static constexpr int32_t kBoxCell = 2;
  static constexpr int32_t kMarkCell = 3;

  void OnClick(Cog* owner, WidgetComp* comp) override { Checked = !Checked; }
  void Update(float seconds) override {}
  // Always from the top-left anchor: the label right of the box.
  void Draw(GuiSystem& gui, float offsetX, float offsetY) override;
  void Layout(GuiSystem& gui) override {}
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  // Stored and streamed; the game reads Checked itself.
  std::string ToggleCommand;
  std::string Text;
  bool Checked = false;
};
