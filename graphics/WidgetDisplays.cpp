/*
 * Draws the widgets that show text, a level or a checked state. Each Draw places the widget,
 * selects a GUI texture and then draws its quads and text. The order matters because a quad uses
 * the widget transform set last: ProgressBar and Toggle set one of their own for the fill and the
 * box. ProgressBar also moves its shown value toward a target between draws.
 */
#include "graphics/WidgetDisplays.h"

#include <cmath>

#include "graphics/GuiSystem.h"

namespace {

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kTrackColor(0.5f, 0.5f, 0.5f, 1.0f);
// The check box is this much of the height wide; the label starts a
// little right of it and a little lower.
constexpr float kBoxAspect = 0.75f;
// A factor on the box width, whereas kLabelDrop below is added to the offset as it stands.
constexpr float kLabelGap = 1.02f;
constexpr float kLabelDrop = 0.01f;
constexpr int32_t kLabelFont = 0;

}  // namespace

// ---- TextLabel ----

void TextLabel::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  Place(gui, offsetX, offsetY);
  gui.SelectGuiTexture(GuiSystem::kControls);
  gui.DrawQuadRect(Alignment, TextureRect, kWhite);
  // The text is laid out in the rect that Place has just computed, while the quad above relies on
  // the transform.
  gui.DrawText(Font, FontAlign, rect, FontColor, Text);
}

void TextLabel::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("TextureRect", TextureRect);
  writer.Write("FontColor", FontColor);
  writer.Write("Text", Text);
  writer.Write("FontAlign", FontAlign);
  writer.Write("Font", Font);
}

void TextLabel::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("TextureRect", TextureRect);
  reader.Read("FontColor", FontColor);
  reader.Read("Text", Text);
  reader.Read("FontAlign", FontAlign);
  reader.Read("Font", Font);
}

// ---- ProgressBar ----

void ProgressBar::Update(float) {
  float distance = mTarget - mValue;
  // Landing exactly on the target ends the movement; fixed steps alone could keep passing it in
  // both directions. Because the step is constant, a larger change takes more updates.
  if (std::fabs(distance) <= kSnapDistance) {
    mValue = mTarget;
  } else {
    mValue += distance > 0.0f ? kStep : -kStep;
  }
}

// The fill shrinks toward the anchor.
void ProgressBar::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  ::Pixel position = Place(gui, offsetX, offsetY);
  // The fill works on a copy taken afresh at each draw; scaling Size itself would shrink the bar
  // every frame. With Size.X = 0.4 and mValue = 0.5 the fill is 0.2 wide.
  mBarSize = Size;
  gui.SelectGuiTexture(GuiSystem::kBars);
  gui.DrawQuad(Bar, kCellSize, Alignment, kTrackColor);
  mBarSize.X *= mValue;
  // The track above used the full-size transform from Place, so the narrower one may be set only
  // after it is drawn.
  gui.SetWidgetTransform(ScreenAlign, position, mBarSize);
  gui.DrawQuad(Bar, kCellSize, Alignment, TexColor);
  MakeRelative();
}

void ProgressBar::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("TexColor", TexColor);
  writer.Write("Bar", Bar);
}

void ProgressBar::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("TexColor", TexColor);
  reader.Read("Bar", Bar);
}

// ---- Toggle ----

// Lengths are in the units of Size; the box keeps the widget's rectangle.
void Toggle::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  // An alignment read from the layout file is overwritten here, and a later WriteXML stores this
  // value.
  Alignment = GuiSystem::kTopLeft;
  gui.SelectGuiTexture(GuiSystem::kControls);
  // For a relative Size.Y of 0.04 the box is 0.75 x 0.04 = 0.03 wide, and the label starts 1.02 x
  // 0.03 = 0.0306 right of the position.
  float boxWidth = kBoxAspect * Size.Y;
  Rect label;
  gui.ComputeScreenRect(
      GuiSystem::kTopLeft, ScreenAlign, label,
      Position.OffsetRelative(offsetX + kLabelGap * boxWidth, offsetY + kLabelDrop), Size);
  gui.DrawText(kLabelFont, GuiSystem::kWrapped, label, kWhite, Text);
  ::Pixel box = Position.OffsetRelative(offsetX, offsetY);
  // The rectangle spans the whole Size although the box is only boxWidth wide, so presses beside
  // the box can count too.
  gui.ComputeScreenRect(GuiSystem::kTopLeft, ScreenAlign, rect, box, Size);
  // Size.Pixel is passed along so that boxWidth is read in the same units as Size.Y, from which it
  // was derived.
  gui.SetWidgetTransform(ScreenAlign, box, ::Pixel{Size.Pixel, boxWidth, Size.Y});
  gui.DrawQuad(kBoxCell, kCellSize, GuiSystem::kTopLeft, kWhite);
  // The mark shares the box's transform and is drawn second, so it lies on top.
  if (Checked) gui.DrawQuad(kMarkCell, kCellSize, GuiSystem::kTopLeft, kWhite);
  MakeRelative();
}

void Toggle::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("ToggleCommand", ToggleCommand);
  writer.Write("Text", Text);
  writer.Write("Checked", Checked);
}

void Toggle::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("ToggleCommand", ToggleCommand);
  reader.Read("Text", Text);
  reader.Read("Checked", Checked);
}
