/*
 * Draws the command widgets, fades their hover colours and sends their commands. A press reaches
 * OnClick through RectWidget::MouseDown, and SendToMenu passes the command to the core engine.
 * Hovering starts a HighlightAnimation, Update advances it by one step per call, and Draw uses the
 * colour reached. Layout has to run after loading, since it sets the resting colours or loads the
 * picture.
 */
#include "graphics/WidgetControls.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"

namespace {

const char kMenuChannel[] = "Menu";
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The on and off highlights differ in alpha alone, so the fade changes opacity and not hue.
const Color kButtonHighlightOn(1.0f, 1.0f, 1.0f, 1.0f);
const Color kButtonHighlightOff(1.0f, 1.0f, 1.0f, 0.0f);
const Color kButtonTextOn(0.0f, 0.0f, 0.0f, 1.0f);
const Color kButtonTextOff(0.8f, 0.8f, 0.8f, 1.0f);
const Color kCellHighlightOn(1.0f, 1.0f, 1.0f, 1.0f);
const Color kCellHighlightOff(1.0f, 1.0f, 1.0f, 0.0f);
const Color kCellShade(0.8f, 0.8f, 0.8f, 0.8f);

// Without a graphics module or GUI system this is false, and clicks on buttons and icon cells then
// send nothing.
bool CommandsEnabled() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr;
  return gui && gui->CommandsEnabled();
}

void SendToMenu(const std::string& command, int32_t number) {
  CoreEngine* core = CoreEngine::Instance();
  if (!core) return;
  // Only -1 means no number; 0 is a real number and is sent in the block.
  if (number == kNoCommandNumber) {
    core->CallFunction(kMenuChannel, command);
  } else {
    Param block(number);
    core->CallFunction(kMenuChannel, command, block);
  }
}

}  // namespace

// ---- Button ----

void Button::OnClick(Cog*, WidgetComp*) {
  // This runs on the press, not on the release, because MouseDown calls OnClick directly.
  if (CommandsEnabled()) SendToMenu(Command, mCommandNumber);
}

// Both fades start from the colours reached so far, so a reversal does not jump. If the pointer
// leaves when the highlight alpha is 0.4, the new step is (0 - 0.4) / 10 = -0.04, and the way back
// again takes ten updates.
void Button::Animate(const Color& highlightGoal, const Color& textGoal) {
  mHighlight.Start(mHighlightColor, highlightGoal);
  mTextFade.Start(mTextColor, textGoal);
}

void Button::OnMouseEnter(Cog*, WidgetComp*) { Animate(kButtonHighlightOn, kButtonTextOn); }

void Button::OnMouseLeave(Cog*, WidgetComp*) { Animate(kButtonHighlightOff, kButtonTextOff); }

void Button::Update(float) {
  mHighlight.Advance(mHighlightColor);
  mTextFade.Advance(mTextColor);
}

void Button::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  // Place comes first because it sets the transform for the quads and computes the rect in which
  // the text is centred.
  Place(gui, offsetX, offsetY);
  gui.SelectGuiTexture(Texture);
  gui.DrawQuadRect(Alignment, BackRect, kWhite);
  gui.DrawQuadRect(Alignment, ForeRect, mHighlightColor);
  gui.DrawText(Font, GuiSystem::kCentred, rect, mTextColor, Text);
}

void Button::Layout(GuiSystem&) {
  // Fades are stopped before the colours are reset; a running one would go on adding its step to
  // the resting colours. The reset is needed because both colours are constructed as opaque white.
  mHighlight.animating = false;
  mTextFade.animating = false;
  mHighlightColor = kButtonHighlightOff;
  mTextColor = kButtonTextOff;
  MakeRelative();
}

void Button::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("Font", Font);
  writer.Write("Texture", Texture);
  writer.Write("Text", Text);
  writer.Write("Command", Command);
  writer.Write("BackRect", BackRect);
  writer.Write("ForeRect", ForeRect);
}

void Button::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("Font", Font);
  reader.Read("Texture", Texture);
  reader.Read("Text", Text);
  reader.Read("Command", Command);
  reader.Read("BackRect", BackRect);
  reader.Read("ForeRect", ForeRect);
}

// ---- Image ----

void Image::OnClick(Cog*, WidgetComp*) { SendToMenu(Command, kNoCommandNumber); }

void Image::OnDrag(Cog*, WidgetComp*) { SendToMenu(Command, kNoCommandNumber); }

void Image::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  Place(gui, offsetX, offsetY);
  // An icon replaces the texture entirely but is still tinted with TexColor.
  if (mIcon != -1) {
    gui.SelectGuiTexture(GuiSystem::kIcons);
    gui.DrawQuad(mIcon, IconCell::kCellSize, Alignment, TexColor);
    return;
  }
  gui.SetTexture(texture);
  gui.DrawQuadRect(Alignment, TextureRect, TexColor);
}

void Image::Layout(GuiSystem& gui) {
  // Computing the rectangle here lets the mouse find the image before its first draw.
  ComputeStoredRect(gui);
  // Load releases the old texture first, so a repeated Layout does not pile up references; an
  // empty FileName leaves the image without a texture.
  texture.Load(FileName);
  MakeRelative();
}

void Image::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("TexColor", TexColor);
  writer.Write("TextureRect", TextureRect);
  writer.Write("FileName", FileName);
  writer.Write("Command", Command);
}

// Only the file name is read here; the texture itself is fetched by Layout.
void Image::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("TexColor", TexColor);
  reader.Read("TextureRect", TextureRect);
  reader.Read("FileName", FileName);
  reader.Read("Command", Command);
}

// ---- IconCell ----

// A cog that is both the owner and on "Menu" gets the command twice.
void IconCell::OnClick(Cog* owner, WidgetComp*) {
  if (!CommandsEnabled()) return;
  SendToMenu(Command, CommandNumber);
  // The owner gets the bare command, without CommandNumber.
  if (owner) owner->CallFunction(Command);
}

void IconCell::OnMouseEnter(Cog*, WidgetComp*) {
  mHighlight.Start(mCurrentColor, kCellHighlightOn);
}

void IconCell::OnMouseLeave(Cog*, WidgetComp*) {
  mHighlight.Start(mCurrentColor, kCellHighlightOff);
}

void IconCell::Update(float) { mHighlight.Advance(mCurrentColor); }

void IconCell::Draw(GuiSystem& gui, float offsetX, float offsetY) {
  Place(gui, offsetX, offsetY);
  gui.SelectGuiTexture(GuiSystem::kIcons);
  // Layout sets this flag; until then the cell is drawn once in BaseColor. Afterwards the same
  // cell is drawn twice, first shaded and then in the hover colour, whose alpha runs between 0 and
  // 1.
  if (mHighlighted) {
    gui.DrawQuad(Icon, kCellSize, Alignment, kCellShade);
    gui.DrawQuad(Icon, kCellSize, Alignment, mCurrentColor);
  } else {
    gui.DrawQuad(Icon, kCellSize, Alignment, BaseColor);
  }
}

void IconCell::Layout(GuiSystem&) {
  // As in Button, a fade left running would shift the colour that is reset on the next line.
  mHighlight.animating = false;
  mCurrentColor = kCellHighlightOff;
  MakeRelative();
  mHighlighted = true;
}

void IconCell::SetCommand(const std::string& command) {
  // SendEnter reports Name to the owner, so the "Enter" call of such a cell carries its command.
  Name = command;
  Command = command;
}

void IconCell::WriteXML(XMLWriter& writer) {
  RectWidget::WriteXML(writer);
  writer.Write("BaseColor", BaseColor);
  writer.Write("texture", texture);
  writer.Write("Command", Command);
  writer.Write("CommandNumber", CommandNumber);
  writer.Write("Icon", Icon);
  writer.Write("Cell", Cell);
}

void IconCell::ReadXML(XMLReader& reader) {
  RectWidget::ReadXML(reader);
  reader.Read("BaseColor", BaseColor);
  // This sets the reference's file name and loads no texture.
  reader.Read("texture", texture);
  reader.Read("Command", Command);
  reader.Read("CommandNumber", CommandNumber);
  reader.Read("Icon", Icon);
  reader.Read("Cell", Cell);
}
