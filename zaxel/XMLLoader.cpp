/*
 * Builds XML documents in a string and takes them apart again tag by tag. The writer appends to
 * mOut while it is open, and the string reaches the disk only in Flush. The reader holds the whole
 * document and moves one cursor, mPosition, through it: NextTag replaces the element name and
 * attributes, ReadContent takes the text up to the next '<', and Extract converts that text.
 * Callers therefore use an element's attributes before they ask for the next tag, and take its
 * text before its end tag.
 */
#include "zaxel/XMLLoader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "zaxel/Assert.h"
#include "zaxel/Console.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The declaration and this root start must each stay one tag, because OpenBuffer passes over them
// with exactly two NextTag calls.
const char kRootStart[] =
    "<Stream xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"MetaData\\XMLStream.xsd\">";
const char kRootEnd[] = "</Stream>";

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Blanks, tabs and line feeds separate attributes.
bool IsAttributeGap(char c) { return c == ' ' || c == '\t' || c == '\n'; }

const char kWhiteSpace[] = " \t\n\v\f\r";

const char* TypeName(int32_t) { return "int"; }
const char* TypeName(uint32_t) { return "uint"; }
const char* TypeName(float) { return "real"; }
const char* TypeName(bool) { return "bool"; }

// A value as the writer prints it.
std::string ValueText(int32_t value) { return std::to_string(value); }
std::string ValueText(uint32_t value) { return std::to_string(value); }
std::string ValueText(float value) { return FormatReal(value); }
std::string ValueText(bool value) { return value ? "true" : "false"; }

// One value from a stream over text; the value's first character is at
// start (the attribute stream skips the white space before it). Only white
// space may follow the value; an unsigned value takes no minus sign (the
// stream would wrap it) and a real must be finite. The stream fails on its
// own for a number out of its type's range.
template <class T>
bool ParseValue(std::istringstream& in, const std::string& text, size_t start, T& value) {
  // The test leaves out bool because std::is_unsigned is true for it. Without the check "-1" would
  // be read as 4294967295.
  if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
    if (start < text.size() && text[start] == '-') return false;
  }
  // Extraction goes into a local because a failed >> may store 0 or the type's limit; value is
  // assigned only after the checks have passed.
  T read{};
  if (!(in >> read)) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(read)) return false;
  }
  // At the end of the text tellg would fail, and nothing can follow anyway. Otherwise "12 " stops
  // at offset 2 with only a blank left and passes, while "12x" finds the x there and fails.
  if (!in.eof()) {
    std::streamoff at = in.tellg();
    if (at < 0 || text.find_first_not_of(kWhiteSpace, static_cast<size_t>(at)) != std::string::npos) {
      return false;
    }
  }
  value = read;
  return true;
}

}  // namespace

std::string EscapeXML(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass that never rescans its output: "&amp;lt;" becomes "&lt;", not '<'. This restores
// exactly the text that EscapeXML was given.
std::string UnescapeXML(const std::string& text) {
  if (text.find('&') == std::string::npos) return text;
  static const struct {
    const char* reference;
    char character;
  } kReferences[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& entry : kReferences) {
        size_t length = std::strlen(entry.reference);
        if (text.compare(i, length, entry.reference) == 0) {
          out += entry.character;
          i += length;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string FormatReal(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
  std::string text = buffer;
  size_t e = text.find('e');
  if (e == std::string::npos || e + 2 > text.size()) return text;
  size_t digits = e + 2;  // after the sign
  size_t count = text.size() - digits;
  // For 1000000, %g gives "1e+06": e is 1, digits is 3 and count is 2, so one zero goes in at
  // index 3 and the result is "1e+006".
  if (count < 3) text.insert(digits, 3 - count, '0');
  return text;
}

// ---- writer ----

XMLWriter::~XMLWriter() {
  if (mOpen) Flush(false);
}

bool XMLWriter::Open(const std::string& file) {
  if (mOpen || mFailed) {
    // A second Open fails the stream: the first file keeps what was written
    // so far, and nothing more goes to either file.
    if (mOpen) Flush(false);
    // mFailed is never reset, so later calls of Open on this writer fail as well.
    mFailed = true;
    return false;
  }
  // Opening here only proves that the file can be made, and empties it; the content stays in mOut
  // until Flush opens the file again by name.
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    mFailed = true;
    return false;
  }
  std::fclose(out);
  mFile = file;
  mOpen = true;
  mOut = kDeclaration;
  mOut += kRootStart;
  return true;
}

void XMLWriter::Close() {
  if (!mOpen) return;
  Flush(true);
}

void XMLWriter::Flush(bool withEndTag) {
  if (withEndTag) mOut += kRootEnd;
  // Cleared first, so that even when the file cannot be opened the writer counts as closed and the
  // destructor does not flush again.
  mOpen = false;
  std::FILE* out = std::fopen(mFile.c_str(), "wb");
  if (!out) {
    mFailed = true;
    return;
  }
  if (std::fwrite(mOut.data(), 1, mOut.size(), out) != mOut.size()) mFailed = true;
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  if (std::fclose(out) != 0) mFailed = true;
}

bool XMLWriter::BeginElement(const char* tag) {
  if (!mOpen) return true;
  mOut += '<';
  mOut += tag;
  mOut += '>';
  return true;
}

void XMLWriter::EndElement(const char* tag) {
  if (!mOpen) return;
  mOut += "</";
  mOut += tag;
  mOut += '>';
}

// Works only while the '>' of a start tag is the last character of mOut. "<list>" loses its '>'
// here and EndAttribute puts it back, so another attribute can follow; after text or a child this
// would cut into the content.
void XMLWriter::BeginAttribute(const std::string& name) {
  if (!mOpen) return;
  // Step back over the '>' of the start tag just written.
  if (!mOut.empty()) mOut.pop_back();
  mOut += ' ';
  mOut += name;
  mOut += "=\"";
}

void XMLWriter::EndAttribute() {
  if (!mOpen) return;
  mOut += "\">";
}

void XMLWriter::WriteAttribute(const std::string& name, const std::string& value) {
  if (!mOpen) return;
  BeginAttribute(name);
  mOut += EscapeXML(value);
  EndAttribute();
}

void XMLWriter::WriteAttribute(const std::string& name, const char* value) {
  WriteAttribute(name, std::string(value ? value : ""));
}

void XMLWriter::WriteAttribute(const std::string& name, uint32_t value) {
  WriteAttribute(name, std::to_string(value));
}

void XMLWriter::WriteText(const std::string& text) {
  if (!mOpen) return;
  // Text ends at its first NUL byte.
  mOut += EscapeXML(std::string(text.c_str()));
}

void XMLWriter::WriteNumber(int32_t value) {
  if (mOpen) mOut += std::to_string(value);
}

void XMLWriter::WriteNumber(uint32_t value) {
  if (mOpen) mOut += std::to_string(value);
}

void XMLWriter::WriteNumber(float value) {
  if (mOpen) mOut += FormatReal(value);
}

void XMLWriter::WriteBool(bool value) {
  if (mOpen) mOut += value ? "true" : "false";
}

void XMLWriter::Serialize(Serializable& object) {
  BeginElement("serializable");
  object.WriteXML(*this);
  EndElement("serializable");
}

void XMLWriter::Serialize(const NamedValue<Serializable>& object) {
  BeginElement("serializable");
  WriteAttribute("name", object.name);
  object.value->WriteXML(*this);
  EndElement("serializable");
}

// ---- reader ----

XMLReader::XMLReader() {
  mAttribute.setf(std::ios::boolalpha);
  mValue.setf(std::ios::boolalpha);
  // With skipws off a number has to begin at the first character of the text; mAttribute keeps the
  // default and accepts leading blanks.
  mValue.unsetf(std::ios::skipws);
}

bool XMLReader::Open(const std::string& file) {
  mFileName = file;
  // Opened for update, as the engine always has: a read-only file does not open.
  std::FILE* in = std::fopen(file.c_str(), "r+b");
  mOpen = in != nullptr;
  if (!mOpen) Assert("isvalid", "XMLLoader", 96, file + "<- Error Opening XML File");
  std::string document;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0) document.append(buffer, got);
  std::fclose(in);
  return OpenBuffer(std::move(document), file);
}

bool XMLReader::OpenBuffer(std::string document, const std::string& name) {
  mFileName = name;
  // Carriage return and line feed read as one line feed.
  mDocument.clear();
  mDocument.reserve(document.size());
  for (size_t i = 0; i < document.size(); ++i) {
    // Only the '\r' of a pair is dropped: "a\r\nb" becomes "a\nb", and a lone '\r' stays.
    if (document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n') continue;
    mDocument += document[i];
  }
  mPosition = 0;
  mOpen = true;
  NextTag();  // the declaration
  NextTag();  // the root start tag
  return true;
}

void XMLReader::Close() {
  mOpen = false;
  mDocument.clear();
  mPosition = 0;
}

void XMLReader::SkipWhiteSpace() {
  while (mPosition < mDocument.size() && IsWhiteSpace(mDocument[mPosition])) ++mPosition;
}

// Takes everything from the cursor to the next '>' as one tag, assuming that the cursor is on its
// '<' once white space is skipped. If ReadContent had not taken the 5 of <int>5</int>, the 5 would
// be dropped in place of the '<' and the name would come out as "</int".
void XMLReader::NextTag() {
  mEmpty = false;
  mValue.str(std::string());
  mValue.clear();
  mAttributes.clear();
  mElementName.clear();

  SkipWhiteSpace();
  size_t close = mPosition < mDocument.size() ? mDocument.find('>', mPosition + 1) : std::string::npos;
  // An empty tag body ("<>") leaves nothing more to read, like the end of the file.
  if (close == std::string::npos || close == mPosition + 1) {
    mPosition = mDocument.size();
    Assert("!EndOfFile", "XMLLoader", 150,
           "XML File ended before its closing Stream tag\nIn file " + mFileName);
  }
  std::string body = mDocument.substr(mPosition + 1, close - mPosition - 1);
  mPosition = close + 1;

  size_t start = 0;
  while (start < body.size() && IsWhiteSpace(body[start])) ++start;
  size_t end = start;
  while (end < body.size() && !IsWhiteSpace(body[end])) ++end;
  mElementName = body.substr(start, end - start);

  // An end tag "/int" yields the name "int". Marking it empty makes BeginElement return false when
  // it meets one.
  if (!mElementName.empty() && mElementName.front() == '/') {
    mElementName.erase(0, 1);
    mEmpty = true;
    return;
  }
  // Handles <int/>, where the slash touches the name; a slash after a blank or after attributes is
  // found by ParseAttributes.
  if (!mElementName.empty() && mElementName.back() == '/') {
    mElementName.pop_back();
    mEmpty = true;
    return;
  }
  ParseAttributes(body, end);
}

// For the body list name="a" size="2" the first round cuts the name at '=', jumps two characters
// to the a and ends after the closing quote; the next round skips the blank and goes on with size.
// A repeated name keeps its last value.
void XMLReader::ParseAttributes(const std::string& body, size_t position) {
  while (true) {
    while (position < body.size() && IsAttributeGap(body[position])) ++position;
    if (position >= body.size()) return;
    if (body[position] == '/') {
      mEmpty = true;
      return;
    }
    size_t equals = body.find('=', position);
    if (equals == std::string::npos) return;
    std::string name = body.substr(position, equals - position);
    position = equals + 2;  // "=" and the opening quote, whatever it is
    // True when '=' is the last character of the body: position is then one past body.size(),
    // where substr would throw.
    if (position > body.size()) {
      mAttributes[name] = std::string();
      return;
    }
    size_t quote = body.find('"', position);
    if (quote == std::string::npos) {
      mAttributes[name] = UnescapeXML(body.substr(position));
      return;
    }
    mAttributes[name] = UnescapeXML(body.substr(position, quote - position));
    position = quote + 1;
  }
}

[[noreturn]] void XMLReader::FailNameMismatch(const char* kind, const char* expected) {
  Assert("Reader.ElementName() == nametype", "XMLLoader", 182,
         std::string("XML File is not correct: ") + kind + "!=ExpectedTag " + mElementName +
             " != " + expected + "\nIn file " + mFileName);
}

// A null expected accepts any name. After false for a self-closed element there is no end tag to
// read, so callers must not call EndElement.
bool XMLReader::BeginElement(const char* expected) {
  NextTag();
  if (expected && mElementName != expected) FailNameMismatch("StartFileTag", expected);
  return !mEmpty;
}

// The content must have been read by now: a child left over would be taken for the end tag, and a
// different name is fatal.
void XMLReader::EndElement(const char* expected) {
  NextTag();
  if (expected && mElementName != expected) FailNameMismatch("EndFileTag", expected);
}

std::istringstream& XMLReader::GetAttribute(const std::string& name) {
  // str() does not reset the end or fail state of the last extraction. The one stream serves all
  // attributes, so the next call replaces what an earlier reference shows.
  mAttribute.clear();
  auto found = mAttributes.find(name);
  mAttribute.str(found != mAttributes.end() ? found->second : std::string());
  return mAttribute;
}

uint32_t XMLReader::ReadAttribute(const std::string& name) {
  uint32_t value = 0;
  std::istringstream& in = GetAttribute(name);
  const std::string text = in.str();
  size_t start = text.find_first_not_of(kWhiteSpace);
  // A missing or blank attribute is silent.
  if (start == std::string::npos || ParseValue(in, text, start, value)) return value;
  // The element's own name labels the line: a bad size in an element named "Points" is reported as
  // "Points.size".
  auto owner = mAttributes.find("name");
  ReportKept(owner != mAttributes.end() ? owner->second : std::string(), name, text.substr(start),
             TypeName(value), ValueText(value));
  return value;
}

void XMLReader::ReadContent() {
  if (mPosition < mDocument.size() && mDocument[mPosition] == '<') {
    // No text (<string name="x"></string>): an empty value, not the last one.
    mValue.str(std::string());
    mValue.clear();
    return;
  }
  size_t open = mDocument.find('<', mPosition);
  if (open == std::string::npos) open = mDocument.size();
  // Decoding comes after the cut, so a "&lt;" in the text cannot be mistaken for the next tag.
  mValue.str(UnescapeXML(mDocument.substr(mPosition, open - mPosition)));
  mValue.clear();
  mPosition = open;
}

template <class T>
bool XMLReader::ExtractText(T& value, const char* name, const char* within) {
  const std::string text = mValue.str();
  // An empty text and a leading blank keep the value silently.
  if (text.empty() || IsWhiteSpace(text[0])) return false;
  if (ParseValue(mValue, text, 0, value)) return true;
  std::string label;
  if (name && *name) {
    label = name;
  } else if (auto found = mAttributes.find("name"); found != mAttributes.end()) {
    label = found->second;
  }
  ReportKept(within ? within : "", label, text, TypeName(value), ValueText(value));
  return false;
}

bool XMLReader::Extract(int32_t& value, const char* name, const char* within) {
  return ExtractText(value, name, within);
}
bool XMLReader::Extract(uint32_t& value, const char* name, const char* within) {
  return ExtractText(value, name, within);
}
bool XMLReader::Extract(float& value, const char* name, const char* within) {
  return ExtractText(value, name, within);
}
bool XMLReader::Extract(bool& value, const char* name, const char* within) {
  return ExtractText(value, name, within);
}

void XMLReader::ReportKept(const std::string& within, const std::string& name, const std::string& text,
                           const char* type, const std::string& kept) const {
  // One line, however long or broken the text is.
  constexpr size_t kShown = 64;
  size_t end = text.find_last_not_of(kWhiteSpace) + 1;
  std::string shown;
  for (size_t i = 0; i < end && i < kShown; ++i) {
    // The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from comparing as
    // negative where char is signed and being blanked.
    shown += static_cast<unsigned char>(text[i]) < 0x20 ? ' ' : text[i];
  }
  if (end > kShown) shown += "...";
  std::string label = within.empty() ? name : within + "." + name;
  GetConsole().AddLine(mFileName + ": " + label + " '" + shown + "' is not a " + type + "; kept " + kept);
}

// Unlike Extract this keeps leading and trailing white space. <string></string> gives an empty
// text, while <string/> leaves the caller's text alone.
void XMLReader::ReadText(std::string& text) {
  if (mEmpty) return;
  ReadContent();
  text = mValue.str();
}

// ReadXML has to consume exactly the children in the element, since EndElement takes the very next
// tag. A self-closed element leaves the object unread.
void XMLReader::Serialize(Serializable& object) {
  if (BeginElement("serializable")) {
    object.ReadXML(*this);
    EndElement("serializable");
  }
}

void XMLReader::Serialize(const NamedValue<Serializable>& object) { Serialize(*object.value); }
